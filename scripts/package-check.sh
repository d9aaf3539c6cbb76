#!/usr/bin/env bash
# CI: builds the Debian package (make package), checks it with lintian (errors fail the run,
# warnings are listed), installs it with apt-get, runs the installed vantello-match (--version
# and the README's worked example), checks that the files are where the desktop finds them,
# and removes the package again.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}

bash scripts/install-deps.sh build package
make --no-print-directory package BUILD="$BUILD"

debs=("$BUILD"/vantello_*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "package-check: expected one package, found: ${debs[*]}" >&2; exit 1; }
deb=$(basename "${debs[0]}")
echo "package-check: $deb"
dpkg-deb --field "${debs[0]}"

# lintian refuses nothing as root, but says so; its findings are what matter.
lintian --fail-on error --tag-display-limit 0 "${debs[0]}" || {
  echo "package-check: lintian found errors" >&2
  exit 1
}

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
if dpkg-query -W -f='${Status}' vantello 2>/dev/null | grep -q "install ok installed"; then
  echo "package-check: vantello is installed already; not touching it" >&2
  exit 1
fi
cleanup() { "${sudo[@]}" apt-get remove -y -qq vantello >/dev/null 2>&1 || true; }
trap cleanup EXIT

(cd "$BUILD" && DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq ./vantello_*.deb)

for file in /usr/bin/vantello /usr/bin/vantello-match \
  /usr/share/applications/vantello.desktop \
  /usr/share/icons/hicolor/scalable/apps/vantello.svg \
  /usr/share/metainfo/com.korvath.Vantello.metainfo.xml \
  /usr/share/man/man1/vantello.1.gz /usr/share/man/man1/vantello-match.1.gz; do
  [ -e "$file" ] || { echo "package-check: $file is missing after the install" >&2; exit 1; }
done

/usr/bin/vantello-match --version

sample='Lorem ipsum dolor sit amet, consectetuer adipiscing elit, sed diam nonummy nibh euismod tincidunt ut laoreet dolore magna aliquam erat volutpat. Ut wisi enim ad minim veniam, quis nostrud exerci tation ullamcorper suscipit lobortis nisl ut aliquip ex ea commodo consequat.'
expected='[0]  amet, consectetuer
          [0] amet
          [1] consectetuer
[1]  adipiscing elit
          [0] adipiscing
          [1] elit
[2]  aliquam erat
          [0] aliquam
          [1] erat
[3]  ad minim
          [0] ad
          [1] minim
[4]  aliquip ex
          [0] aliquip
          [1] ex'
actual=$(printf '%s' "$sample" | /usr/bin/vantello-match '\s(a[a-z]+)[^a-z]+([a-z]+)')
if [ "$actual" != "$expected" ]; then
  echo "package-check: the installed vantello-match lists, for the worked example:" >&2
  echo "$actual" >&2
  exit 1
fi
echo "package-check: the installed vantello-match lists the worked example's 15 lines"

"${sudo[@]}" apt-get remove -y -qq vantello
trap - EXIT
for file in /usr/bin/vantello /usr/bin/vantello-match; do
  [ ! -e "$file" ] || { echo "package-check: $file is left after the removal" >&2; exit 1; }
done
echo "package-check: installed, ran and removed cleanly"
