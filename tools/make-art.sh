#!/bin/sh
# Draws the game's art: tools/art/art.py writes SVG files, rsvg-convert turns each into a PNG
# in assets/Textures; tools/art/templates.py writes the templates that place the cannons' and
# backgrounds' parts. Same bytes on every run.
#   tools/make-art.sh [SVG_DIR]    (default: build-tools/art under the repository)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
svg_dir=${1:-"$root/build-tools/art"}
out="$root/assets/Textures"
rm -rf "$svg_dir"
python3 "$root/tools/art/art.py" "$svg_dir"
python3 "$root/tools/art/fx_art.py" "$svg_dir"
mkdir -p "$out"
for svg in "$svg_dir"/*.svg; do
    name=$(basename "$svg" .svg)
    rsvg-convert --format=png --output="$out/$name.png" "$svg"
done
ls "$svg_dir" | wc -l | xargs printf "%s textures in assets/Textures\n"
python3 "$root/tools/art/templates.py" "$root/assets"
