#!/usr/bin/env bash
# Start-up to the main window counted in instructions (valgrind's callgrind),
# which a loaded machine does not change as it changes the times of
# bench_startup. The program (ending as soon as its window is shown, as there)
# beside the bare Qt window, each under the C locale and a Japanese one:
#   fresh      an empty data folder (first start: sample titles, no settings)
#   returning  a data folder of a user who comes back: settings with 36 titles,
#              36 stored documents with their .pdb and HTML copies, the index
#              panel shown, so that the first document opens with its index
# Prints the instructions of each start and the ratio to the bare window, and
# those of the main window's form alone (bench_form_window: the form with the
# editor's font, shown without the program's own start-up) with the ratio of
# each start to it: what a start costs beyond the form is the program's own.
# Usage: bench/startup_instructions.sh [build folder] [folder for the profiles]
# Needs valgrind. A profile kept (second argument) reads with callgrind_annotate.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath "${1:-$here/build}")"
keep="${2:-}"
command -v valgrind >/dev/null || { echo "missing valgrind (apt-get install valgrind)" >&2; exit 2; }
program="$build/folivant"
bare="$build/bench/bench_bare_window"
form="$build/bench/bench_form_window"
for f in "$program" "$bare" "$form"; do [ -x "$f" ] || { echo "missing $f (build with -DFOLIVANT_BENCH=ON)" >&2; exit 2; }; done

root="$(mktemp -d /tmp/fv-startup-ir-XXXXXX)"
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/runtime" "$root/registry" "$root/profiles"
chmod 700 "$root/runtime"
[ -n "$keep" ] && mkdir -p "$keep"

# The returning user's folder, made once and copied for each start.
python3 - "$root/returning" <<'EOF'
import os, sys
base = sys.argv[1]
data, pdb, html = (os.path.join(base, d) for d in ('data', 'pdb', 'html'))
for d in (data, os.path.join(data, 'USER'), pdb, html):
    os.makedirs(d)

def crlf(lines):
    return ('\r\n'.join(lines) + '\r\n').encode('cp932')

# A document of the kind a patrol stores: an index of its headings, then
# sections of Japanese text.
sections = ['第%d章　本日の記事とお知らせ' % (k + 1) for k in range(20)]
body = []
starts = []
for heading in sections:
    starts.append(len(body))
    body.append('■' + heading)
    for n in range(60):
        body.append('本日の会議の議事録をお送りします。ｶﾀｶﾅと漢字の混ざった行です（%d）。' % n)
        if n % 10 == 9:
            body.append('')
head = ['#!Quarn index %5d' % len(sections)]
first = len(sections) + 1
head += ['%d:%s' % (first + s + 1, h) for s, h in zip(starts, sections)]
document = crlf(head + body)

names = ['ニュース%02d' % k for k in range(30)] + ['T%d' % k for k in range(6)]
titles = []
for k, name in enumerate(names):
    fields = [''] * 101
    fields[0], fields[29], fields[30] = name, '1', 'http://127.0.0.1:9/p%d.html' % k
    for day in range(39, 46):
        fields[day] = '1'
    titles.append('Seikei=' + '\t'.join(fields) + '\t')
    for folder, ext, content in ((os.path.join(data, 'USER'), '.txt', document), (pdb, '.pdb', b'\0' * 1024),
                                 (html, '.html', b'<html><body></body></html>\r\n')):
        with open(os.path.join(folder, name + ext), 'wb') as f:
            f.write(content)
copies = ['1', '0', pdb, '', '1', html] + [''] * 18
settings = titles + [
    'Version=0.43',
    'Font0=128\tＭＳ ゴシック\t10',
    'Font1=128\tＭＳ ゴシック\t10',
    'Font2=0\tCourier New\t10',
    'QuarnIndexCheck=1',
    'NotForPalm=2',
    'fileCopyDir=' + '\t'.join(copies) + '\t',
    'KidouOption=0\t0\t',
    'WebMailOption=0\t0\t0\t0\t0\t0\t1\t1\t0\t',
    'size_F=246\t191\t531\t385',
    'size_T=0\t0\t150\t221',
    'size_S=0\t0\t531\t90\t',
]
with open(os.path.join(data, 'Folivant.ini'), 'wb') as f:
    f.write(crlf(settings))
os.chmod(os.path.join(data, 'Folivant.ini'), 0o600)
EOF

# Instructions of one start of binary in folder under the locale.
count() {
  local binary=$1 folder=$2 locale=$3 name=$4
  local out="$root/profiles/$name.cg"
  (cd "$folder" && env QT_QPA_PLATFORM=offscreen FOLIVANT_QUIT_WHEN_SHOWN=1 XDG_RUNTIME_DIR="$root/runtime" \
     FOLIVANT_REGISTRY_DIR="$root/registry" LC_ALL= LANGUAGE= LANG="$locale" \
     valgrind --tool=callgrind --callgrind-out-file="$out" "$binary" >/dev/null 2>"$root/profiles/$name.log") ||
    { echo "$name: the start did not end with code 0" >&2; exit 1; }
  [ -n "$keep" ] && cp "$out" "$keep/"
  sed -n 's/^summary: *//p; s/^totals: *//p' "$out" | head -n1
}

printf '%-30s %14s %14s %8s %14s %8s\n' "start-up to the window" "folivant" "bare window" "ratio" "form alone" "ratio"
for locale in C ja_JP.UTF-8; do
  tag="${locale%%_*}"
  mkdir -p "$root/bare-$tag" "$root/form-$tag"
  b=$(count "$bare" "$root/bare-$tag" "$locale" "bare-$tag")
  f=$(count "$form" "$root/form-$tag" "$locale" "form-$tag")
  for kind in fresh returning; do
    folder="$root/run-$kind-$tag"
    if [ "$kind" = fresh ]; then mkdir -p "$folder"; else cp -a "$root/returning" "$folder"; folder="$folder/data"; fi
    p=$(count "$program" "$folder" "$locale" "$kind-$tag")
    awk -v n="$kind, LANG=$locale" -v p="$p" -v b="$b" -v f="$f" \
      'BEGIN { printf "%-30s %14d %14d %8.2f %14d %8.2f\n", n, p, b, p / b, f, p / f }'
  done
done
echo "(instructions; goal: at most 1.50 times the bare window)"
