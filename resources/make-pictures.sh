#!/bin/sh
# Draws the tester's banner (343 x 71, 24 bits a pixel) and application icon with ImageMagick.
# The PNGs are committed; run this only to change them.
set -eu
cd "$(dirname "$0")"

register_glyph() { # $1 = x offset, $2 = y offset, $3 = scale
    echo "translate $1,$2 scale $3,$3
      fill '#f5f7f8' polygon 8,10 30,10 30,0 8,0
      stroke '#9aa8b0' stroke-width 1 line 11,3 27,3 line 11,6 24,6 stroke none
      fill '#e9f1f5' roundrectangle 0,10 38,53 5,5
      fill '#123a5e' rectangle 5,15 33,25
      fill '#7fd1c7' rectangle 7,17 31,23
      fill '#123a5e' rectangle 5,29 11,34 rectangle 15,29 21,34 rectangle 25,29 33,34
      fill '#123a5e' rectangle 5,38 11,43 rectangle 15,38 21,43 rectangle 25,38 33,48
      fill '#123a5e' rectangle 5,47 21,48"
}

convert -size 343x71 gradient:'#123a5e'-'#1f6f8b' \
    \( -size 343x71 xc:none -fill 'rgba(255,255,255,0.06)' -draw "polygon 230,0 343,0 343,71 180,71" \) \
    -composite -draw "$(register_glyph 14 8 1)" \
    -font DejaVu-Sans-Bold -pointsize 22 -fill white -annotate +66+36 'Vorsanka Dravlin' \
    -fill '#7fd1c7' -draw "rectangle 66,42 300,43" \
    -font DejaVu-Sans -pointsize 11 -fill '#bfe3ea' -annotate +67+57 'Trelvanda  -  tester fiskalnih kasa' \
    -type TrueColor PNG24:banner.png

convert -size 64x64 xc:none -fill '#1a5576' -draw "roundrectangle 0,0 63,63 10,10" \
    -draw "$(register_glyph 13 5 1)" PNG32:trelvanda.png

# The sample logo the graphics screen opens with: 360 x 79, black on white only, as the register
# prints it (a pixel is printed exactly when it is pure black).
convert -size 360x79 xc:white -fill none -stroke black -strokewidth 2 \
    -draw "roundrectangle 2,2 357,76 10,10" -stroke none -fill black \
    -draw "translate 14,13 scale 1,1 polygon 8,10 30,10 30,0 8,0
           roundrectangle 0,10 38,53 5,5" \
    -fill white -draw "translate 14,13 rectangle 5,15 33,25
           rectangle 5,29 11,34 rectangle 15,29 21,34 rectangle 25,29 33,34
           rectangle 5,38 11,43 rectangle 15,38 21,43 rectangle 25,38 33,48" \
    -fill black -font DejaVu-Sans-Bold -pointsize 30 -annotate +66+42 'DRAVLIN' \
    -draw "rectangle 66,50 300,51" \
    -font DejaVu-Sans -pointsize 13 -annotate +67+68 'Hvala na poseti - dobro dosli ponovo!' \
    -threshold 50% -type bilevel PNG8:sample-logo.png
