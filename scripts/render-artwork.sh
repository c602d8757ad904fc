#!/usr/bin/env bash
# Renders the program's artwork from its SVG sources into the files the build embeds and the
# Linux install ships. The results are committed, so a build needs none of these tools; run
# this after changing resources/art/*.svg and commit what it writes.
#
#   resources/icons/VORA.png          1024 x 1024 RGBA
#   resources/icons/VORA.ico          one 256 x 256 32-bit image (also the Windows executable's icon)
#   resources/icons/VORA.icns         PNG elements from 16 to 1024 pixels
#   resources/images/GrantBanner.png  768 x 227 RGB, no alpha
#   resources/linux/icons/<size>.png  the hicolor theme sizes for the Linux install
#
# Tools (Debian): librsvg2-bin, icoutils, imagemagick and the DejaVu fonts, listed in
# scripts/media-packages.txt and installed when missing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh" "$root/scripts/media-packages.txt"

art="$root/resources/art"
icon_svg="$art/tavlin-icon.svg"
banner_svg="$art/grant-banner.svg"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A substituted font would silently change the banner's lettering and width.
case "$(fc-match -f '%{file}' 'DejaVu Sans:bold')" in
    */DejaVuSans-Bold.ttf) ;;
    *) echo "render-artwork: the DejaVu Sans Bold font is missing (fonts-dejavu-core)" >&2; exit 1 ;;
esac

render_icon() { # size output
    rsvg-convert --width "$1" --height "$1" --keep-aspect-ratio "$icon_svg" --output "$2"
}

# 4-byte big-endian integer, as ICNS lengths are written.
be32() {
    printf "\\x$(printf %02x $(($1 >> 24 & 255)))\\x$(printf %02x $(($1 >> 16 & 255)))"
    printf "\\x$(printf %02x $(($1 >> 8 & 255)))\\x$(printf %02x $(($1 & 255)))"
}

# ICNS: "icns", total length, then one element per size: type, length, PNG data. PNG elements
# are what current macOS versions read for every size.
write_icns() { # output, then pairs of type and PNG file
    local out="$1"; shift
    local body="$work/icns-body" total=8
    : > "$body"
    while [ $# -gt 0 ]; do
        local type="$1" png="$2"; shift 2
        local length=$(( $(stat -c %s "$png") + 8 ))
        { printf '%s' "$type"; be32 "$length"; cat "$png"; } >> "$body"
        total=$(( total + length ))
    done
    { printf 'icns'; be32 "$total"; cat "$body"; } > "$out"
}

for size in 16 24 32 48 64 128 256 512 1024; do
    render_icon "$size" "$work/icon-$size.png"
done

mkdir -p "$root/resources/icons" "$root/resources/images" "$root/resources/linux/icons"
cp "$work/icon-1024.png" "$root/resources/icons/VORA.png"
# icotool stores the image as a 32-bit bitmap with alpha, which every Windows version and
# Qt's ICO reader understand.
icotool --create --output="$root/resources/icons/VORA.ico" "$work/icon-256.png"
write_icns "$root/resources/icons/VORA.icns" \
    icp4 "$work/icon-16.png" icp5 "$work/icon-32.png" ic07 "$work/icon-128.png" \
    ic08 "$work/icon-256.png" ic09 "$work/icon-512.png" ic10 "$work/icon-1024.png"
for size in 16 24 32 48 64 128 256 512; do
    cp "$work/icon-$size.png" "$root/resources/linux/icons/$size.png"
done

rsvg-convert --width 768 --height 227 "$banner_svg" --output "$work/banner.png"
# Flattened onto white and written as plain RGB; -strip leaves out time stamps so that a
# re-run gives the same bytes.
convert "$work/banner.png" -background white -alpha remove -alpha off -strip \
    -define png:color-type=2 -define png:bit-depth=8 "PNG24:$root/resources/images/GrantBanner.png"

echo "render-artwork: wrote the icons and the banner under $root/resources"
