#!/usr/bin/env bash
# The plot on a real X server at the scales laptops use: for each
# QT_SCALE_FACTOR, Kymora is started and its window shot; inside the plot's
# border every pixel must show the dark green field, a grey graticule line
# or the bright green trace, and the border must close round the field with
# no unpainted (black) row or column in between.
#
#   plot_at_screen_scales.sh path/to/kymora
set -euo pipefail

kymora=$1
x_screen=2000x1400
source "$(dirname "${BASH_SOURCE[0]}")/x_server_support.sh"

for scale in 1 1.25 1.5 2 2.5; do
    QT_SCALE_FACTOR=$scale "$kymora" &
    app_pid=$!
    window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Kymora$' | head -n 1)
    [ -n "$window" ] || fail "no window at scale $scale"

    # Shoot until the field is there and two shots agree (the start-up
    # timer draws once more).
    previous=""
    for _ in $(seq 100); do
        eval "$(xdotool getwindowgeometry --shell "$window")"
        rm -f "$work/shot.ppm"
        import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$work/shot.ppm" 2>/dev/null || true
        sum=""
        if [ -s "$work/shot.ppm" ] &&
           [ "$(convert "$work/shot.ppm" -fill black +opaque 'rgb(0,128,0)' -format '%[fx:maxima.g]' info:)" != 0 ]; then
            sum=$(md5sum <"$work/shot.ppm")
        fi
        if [ -n "$sum" ] && [ "$sum" = "$previous" ]; then break; fi
        previous=$sum
        sleep 0.2
    done

    # The field's bounding box, then every pixel in it and the ring of
    # pixels just outside it, which belongs to the border.
    verdict=$(convert "$work/shot.ppm" -depth 8 -compress none ppm:- | awk '
        NR == 1 { next }
        NR == 2 { w = $1; h = $2; next }
        NR == 3 { next }
        { for (i = 1; i <= NF; i++) v[n++] = $i }
        END {
            x0 = w; y0 = h; x1 = -1; y1 = -1
            for (y = 0; y < h; y++) for (x = 0; x < w; x++) {
                k = 3 * (y * w + x)
                if (v[k] == 0 && v[k + 1] == 128 && v[k + 2] == 0) {
                    if (x < x0) x0 = x; if (x > x1) x1 = x; if (y < y0) y0 = y; if (y > y1) y1 = y
                }
            }
            if (x1 < 0) { print "no field"; exit }
            for (y = y0 - 1; y <= y1 + 1; y++) for (x = x0 - 1; x <= x1 + 1; x++) {
                k = 3 * (y * w + x); r = v[k]; g = v[k + 1]; b = v[k + 2]
                inside = x >= x0 && x <= x1 && y >= y0 && y <= y1
                if (inside && !((r == 0 && g == 128 && b == 0) || (r == 128 && g == 128 && b == 128) || (r == 0 && g == 255 && b == 0))) {
                    printf "pixel %d,%d inside the field is %d,%d,%d\n", x, y, r, g, b; exit
                }
                if (!inside && r == 0 && g == 0 && b == 0) { printf "unpainted pixel %d,%d beside the field\n", x, y; exit }
            }
            printf "ok %dx%d\n", x1 - x0 + 1, y1 - y0 + 1
        }')
    case $verdict in
    ok*) echo "scale $scale: field ${verdict#ok } device pixels, closed by its border" ;;
    *) fail "scale $scale: $verdict" ;;
    esac
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=
done
echo "the plot is whole at every scale"
