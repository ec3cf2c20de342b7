#!/usr/bin/env bash
# Builds assets/Font from the Debian font packages (tools/fonts/build_fonts.py says how) and
# copies their licence files next to the fonts. Installs the packages when they are missing
# (needs root for that). Rerunning writes the same bytes.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="$root/assets/Font"
packages=(fonts-noto-core fonts-noto-cjk fonts-nanum python3-fonttools)

missing=()
for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "installing ${missing[*]}"
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
# The system's python: fontTools comes from python3-fonttools.
/usr/bin/python3 "$here/build_fonts.py" "$out" "$work"

cp /usr/share/doc/fonts-noto-core/copyright "$out/LICENSE-fonts-noto-core.txt"
cp /usr/share/doc/fonts-noto-cjk/copyright "$out/LICENSE-fonts-noto-cjk.txt"
cp /usr/share/doc/fonts-nanum/copyright "$out/LICENSE-fonts-nanum.txt"
ls -l "$out"
