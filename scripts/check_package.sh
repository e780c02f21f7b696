#!/usr/bin/env bash
# Builds the Debian package and checks what it declares: its runtime dependencies and its
# file list (the game's files in the standard places, nothing else), then lints it.
#   check_package.sh            build the .deb into $BUILD_DIR and check it
#   check_package.sh --install  also install it with apt-get (root) and play it from /usr
#   check_package.sh --clean-root DIR
#                               also install it into a fresh Debian 12 made with debootstrap
#                               in DIR (root, network), play it headless and, under Xvfb, in a
#                               window; DIR is made on the first use and kept for the next
# Also runs lintian on the package, which must report no error and no warning.
# Needs a configured and built $BUILD_DIR (default build), as scripts/test.sh leaves it.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
install=0
root=""
case ${1:-} in
  --install) install=1 ;;
  --clean-root) root=${2:?--clean-root needs DIR} ;;
esac
fail() { echo "check_package: FAIL: $*"; exit 1; }

rm -f "$BUILD_DIR"/busparking_*.deb
(cd "$BUILD_DIR" && cpack -G DEB >cpack.log 2>&1) || { cat "$BUILD_DIR/cpack.log"; fail "cpack failed"; }
deb=$(ls "$BUILD_DIR"/busparking_*.deb)
echo "check_package: $deb ($(stat -c %s "$deb") bytes)"

# Dependencies: the libraries the program links, and what it opens at run time.
depends=$(dpkg-deb -f "$deb" Depends)
for p in libsdl2-2.0-0 'libbullet[0-9.]+' libsqlite3-0 libgl1 libstdc\\+\\+6 libc6 \
  fonts-dejavu-core; do
  grep -Eq "(^|, )$p( \(|,| \||$)" <<<"$depends" || fail "Depends lacks $p: $depends"
done
# Links open in the player's browser through xdg-open; the game runs without it.
[[ $(dpkg-deb -f "$deb" Recommends) == xdg-utils ]] || fail "Recommends is not xdg-utils"
grep -q xdg-utils <<<"$depends" && fail "xdg-utils is a dependency, not a recommendation"
[[ $(dpkg-deb -f "$deb" Section) == games ]] || fail "Section is not games"

# Files: exactly the game's, under /usr.
files=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sed 's|^\./||')
for f in usr/games/busparking usr/share/games/busparking/scenes/build.json \
  usr/share/games/busparking/scenes/vehicles.json usr/share/applications/busparking.desktop \
  usr/share/metainfo/busparking.metainfo.xml usr/share/icons/hicolor/48x48/apps/busparking.png \
  usr/share/icons/hicolor/256x256/apps/busparking.png usr/share/icons/hicolor/scalable/apps/busparking.svg \
  usr/share/man/man6/busparking.6.gz usr/share/doc/busparking/copyright \
  usr/share/doc/busparking/changelog.Debian.gz; do
  grep -qx "$f" <<<"$files" || fail "$f is not in the package"
done
stray=$(grep -Ev '^usr/(games/busparking|share/games/busparking/.*|share/applications/busparking\.desktop|share/metainfo/busparking\.metainfo\.xml|share/lintian/overrides/busparking|share/icons/hicolor/[^/]+/apps/busparking\.(png|svg)|share/man/man6/busparking\.6\.gz|share/doc/busparking/(README\.md|copyright|changelog\.Debian\.gz))$' <<<"$files" || true)
[[ -z $stray ]] || fail "files that are not the game's: $stray"
# Every scene of the source tree is packaged.
for f in $(cd assets && find . -type f ! -name README.md | sed 's|^\./||'); do
  grep -qx "usr/share/games/busparking/$f" <<<"$files" || fail "assets/$f is not in the package"
done
# The program inside is stripped and finds every library it links.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
dpkg-deb -x "$deb" "$tmp"
if command -v file >/dev/null && file -b "$tmp/usr/games/busparking" | grep -q 'not stripped'; then
  fail "the program is not stripped"
fi
missing=$(ldd "$tmp/usr/games/busparking" | grep 'not found' || true)
[[ -z $missing ]] || fail "libraries not found: $missing"
echo "check_package: ok: $(wc -l <<<"$files") files; Depends: $depends"

# Lintian as a Debian games packager runs it: no error and no warning.
lintian_out=$(lintian --allow-root --fail-on error,warning "$deb" 2>&1) ||
  fail "lintian: $lintian_out"
echo "check_package: ok: lintian${lintian_out:+ (notes: $(tr '\n' ';' <<<"$lintian_out"))}"

if [[ -n $root ]]; then
  # A machine that has never seen the game's build: only its package and what that declares.
  if [[ ! -x $root/usr/bin/apt-get ]]; then
    command -v debootstrap >/dev/null || fail "debootstrap is not installed"
    debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >"$tmp/debootstrap.log" 2>&1 ||
      { tail -5 "$tmp/debootstrap.log"; fail "debootstrap failed"; }
  fi
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  mountpoint -q "$root/proc" || mount -t proc proc "$root/proc"
  trap 'umount "$root/proc" 2>/dev/null || true; rm -rf "$tmp"' EXIT
  cp "$deb" "$root/tmp/busparking.deb"
  in_root() { chroot "$root" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin bash -c "$1"; }
  in_root 'dpkg -r busparking >/dev/null 2>&1 || true'
  in_root 'apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends /tmp/busparking.deb' \
    >"$tmp/apt.log" 2>&1 || { tail -5 "$tmp/apt.log"; fail "apt-get install in the clean root failed"; }
  in_root 'cd / && /usr/games/busparking --version && /usr/games/busparking --headless --frames 300 --save /tmp/p.db' \
    >"$tmp/run.log" 2>&1 || { tail -3 "$tmp/run.log"; fail "the game failed in the clean root"; }
  grep -q "assets /usr/share/games/busparking$" "$tmp/run.log" || fail "the clean root's game did not use /usr/share/games/busparking"
  echo "check_package: ok: installed into a fresh Debian 12 root and played 300 frames headless"
  # The window: an X server is the player's, not the game's, so it is added for this run only.
  in_root 'DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends xvfb xauth' \
    >"$tmp/apt.log" 2>&1 || { tail -5 "$tmp/apt.log"; fail "xvfb does not install in the clean root"; }
  in_root 'rm -rf /root/.config/busparking /tmp/w.png; cd /tmp && timeout 120 xvfb-run -a -s "-screen 0 1280x720x24" /usr/games/busparking --save /tmp/w.db --screenshot /tmp/w.png --at 9' \
    >"$tmp/window.log" 2>&1 || { tail -3 "$tmp/window.log"; fail "the window run failed in the clean root"; }
  [[ -s $root/tmp/w.png ]] || fail "no screenshot from the clean root"
  [[ -f $root/root/.config/busparking/settings.json ]] || fail "the first window run wrote no settings"
  cp "$root/tmp/w.png" "$BUILD_DIR/clean-root.png"
  echo "check_package: ok: the window opened in the clean root ($(grep -o 'OpenGL.*' "$tmp/window.log" | head -1)); screenshot $BUILD_DIR/clean-root.png"
  exit 0
fi

((install)) || exit 0
SUDO=""
[[ $(id -u) -ne 0 ]] && SUDO="sudo"
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "./$deb" >/dev/null
home=$(mktemp -d)
HOME=$home XDG_CONFIG_HOME= XDG_STATE_HOME= XDG_DATA_HOME= /usr/games/busparking --version
out=$(cd / && HOME=$home /usr/games/busparking --headless --frames 300 --save "$home/p.db" 2>&1) ||
  fail "the installed game failed: $(tail -3 <<<"$out")"
grep -q "assets /usr/share/games/busparking$" <<<"$out" || fail "the installed game did not use /usr/share/games/busparking"
rm -rf "$home"
echo "check_package: ok: installed with apt-get and played 300 frames from /usr/games/busparking"
