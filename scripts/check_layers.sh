#!/usr/bin/env bash
# Checks the layering of src/: a layer includes only the layers below it, the core has no
# window, GL or UI header, and Bullet and SQLite stay in their own folders.
set -uo pipefail
cd "$(dirname "$0")/../src"
status=0
fail() { echo "layers: $1"; status=1; }
# layer -> the project folders its files may include
declare -A ALLOWED=(
  [engine]="engine"
  [game]="engine game"
  [tools]="engine game tools"
  [frontend]="engine frontend"
  [app]="engine game tools frontend app"
)
for layer in "${!ALLOWED[@]}"; do
  [[ -d $layer ]] || continue
  while IFS=: read -r file line inc; do
    top=${inc%%/*}
    [[ -d $top ]] || continue # a library header, not one of ours
    [[ " ${ALLOWED[$layer]} " == *" $top "* ]] || fail "$file:$line includes $inc (from $top, above $layer)"
  done < <(grep -rnoE '#include "[^"]+"' "$layer" | sed -E 's/#include "([^"]+)"/\1/')
done
while IFS= read -r hit; do fail "$hit: window, GL or UI header in the core"; done \
  < <(grep -rnE '#include [<"](SDL|GL/|imgui|AL/|vorbis|fontconfig)' engine game tools)
while IFS= read -r hit; do fail "$hit: Bullet outside engine/physics"; done \
  < <(grep -rnE '#include [<"](bullet/|btBulletDynamicsCommon|BulletCollision|BulletDynamics|LinearMath)' . | grep -v '^./engine/physics/')
while IFS= read -r hit; do fail "$hit: SQLite outside engine/store"; done \
  < <(grep -rnE '#include [<"]sqlite3' . | grep -v '^./engine/store/')
((status == 0)) && echo "layers: every include goes down"
exit $status
