#!/usr/bin/env bash
# Renders the PNG icons of the package from app/resources/vantello.svg with rsvg-convert
# (Debian's librsvg2-bin, `scripts/install-deps.sh package`) into packaging/icons/, the
# hicolor theme's layout. The PNGs are committed: a build needs no renderer.
#   packaging/make-icons.sh [OUT-FOLDER]    (default packaging/icons; package-check renders into
#                                            a temporary folder and compares)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-packaging/icons}
for size in 16 32 48 64 128 256; do
  mkdir -p "$out/hicolor/${size}x${size}/apps"
  rsvg-convert --width "$size" --height "$size" --format png \
    --output "$out/hicolor/${size}x${size}/apps/vantello.png" app/resources/vantello.svg
done
