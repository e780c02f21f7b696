#!/usr/bin/env bash
# Installs the game into a temporary prefix and plays it from there, as a player's machine
# would: its files in the standard places and nothing else, assets found next to the program,
# a first run that writes the settings and the log under a fresh home. Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

# Exactly the game's files.
for f in games/busparking share/games/busparking/scenes/build.json share/applications/busparking.desktop \
  share/metainfo/busparking.metainfo.xml share/icons/hicolor/48x48/apps/busparking.png \
  share/icons/hicolor/scalable/apps/busparking.svg share/man/man6/busparking.6.gz \
  share/doc/busparking/README.md share/doc/busparking/copyright share/doc/busparking/changelog.Debian.gz; do
  [[ -e $prefix/$f ]] || fail "$f is not installed"
done
stray=$(cd "$prefix" && find . -type f | sed 's|^\./||' | grep -Ev '^(games/busparking|share/games/busparking/.*|share/applications/busparking\.desktop|share/metainfo/busparking\.metainfo\.xml|share/lintian/overrides/busparking|share/icons/hicolor/[^/]+/apps/busparking\.(png|svg)|share/man/man6/busparking\.6\.gz|share/doc/busparking/(README\.md|copyright|changelog\.Debian\.gz))$' || true)
[[ -z $stray ]] || fail "unexpected files installed: $stray"

if command -v desktop-file-validate >/dev/null; then
  problems=$(desktop-file-validate "$prefix/share/applications/busparking.desktop" 2>&1) ||
    fail "the desktop entry: $problems"
fi
if command -v appstreamcli >/dev/null; then
  problems=$(appstreamcli validate --no-net "$prefix/share/metainfo/busparking.metainfo.xml" 2>&1) ||
    fail "the AppStream metainfo: $problems"
fi

# The manual page renders cleanly and names every flag of --help.
manpage=$tmp/busparking.6
gzip -dc "$prefix/share/man/man6/busparking.6.gz" >"$manpage"
warnings=$(groff -man -Tascii -ww -z "$manpage" 2>&1) || fail "groff: $warnings"
[[ -z $warnings ]] || fail "groff: $warnings"
mantext=$(groff -man -Tascii "$manpage" 2>/dev/null | col -b)
for flag in $("$prefix/games/busparking" --help | grep -oE '^  --[a-z-]+'); do
  grep -q -- "$flag" <<<"$mantext" || fail "the manual page does not describe $flag"
done
"$prefix/games/busparking" --version | grep -Eq '^busparking [0-9]+\.[0-9]+\.[0-9]+ \(commit ([0-9a-f]{12}(-dirty)?|unknown)\)$' ||
  fail "--version: $("$prefix/games/busparking" --version)"

# A player's first run, from another folder with an empty home: no display, so the headless
# demo plays, with the installed assets. The default settings and log appear under the home.
home=$tmp/home
mkdir -p "$home" "$tmp/elsewhere"
play() {
  (cd "$tmp/elsewhere" && env -i HOME="$home" PATH=/usr/bin:/bin SDL_VIDEODRIVER=dummy \
    SDL_AUDIODRIVER=dummy "$prefix/games/busparking" --save "$tmp/progress.db" "$@")
}
# The demo's own outcome (0 completed, 1 not) is the demo's business; a crash is not.
played() { local rc=0; play "$@" >"$out" 2>&1 || rc=$?; ((rc <= 1)) || fail "exit $rc: $(tail -3 "$out")"; }
out=$tmp/first.out played
# The terminal shows only warnings; the log file has the start line with the assets used.
log=$home/.local/state/busparking/busparking.log
grep -q "assets $prefix/share/games/busparking\$" "$log" ||
  fail "the installed game did not use its installed assets: $(grep assets "$log")"
settings=$home/.config/busparking/settings.json
log=$home/.local/state/busparking/busparking.log
[[ -f $settings ]] || fail "the first run wrote no settings file"
grep -q '"steeringSensitivity"' "$settings" || fail "the settings file lacks the defaults"
grep -q "\[info\] busparking .*(commit" "$log" || fail "the log file lacks the version line"

# A bad settings file: one warning line, and the file stays exactly as the player left it.
printf '{ "width": 1024, "vsync": "often" }\n' >"$settings"
cp "$settings" "$tmp/bad.json"
out=$tmp/second.out played
[[ $(grep -c "settings: $settings" "$tmp/second.out") == 1 ]] ||
  fail "the bad settings file was not reported in one line: $(grep settings "$tmp/second.out")"
grep -q 'vsync: expected true or false' "$tmp/second.out" || fail "the report does not name vsync"
cmp -s "$settings" "$tmp/bad.json" || fail "the bad settings file was rewritten"

# A tool run: headless frames with its own log file.
play --headless --frames 300 --log "$tmp/tool.log" >/dev/null 2>&1 || fail "the headless run failed"
grep -q "assets $prefix/share/games/busparking\$" "$tmp/tool.log" || fail "--log wrote nothing"
echo "ok: installed into $prefix and played from there"
