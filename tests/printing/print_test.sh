#!/usr/bin/env bash
# The program printing for real: it runs under a virtual display (Xvfb) as a teacher would use it,
# with a print server of the test's own (a private cupsd on a unix socket, CUPS_SERVER set for
# the program) whose default queue writes each job to a file through the Generic PDF driver.
#
#   print_test.sh PROGRAM MAKE_CLASS
#
# Reports > Print by Student > Print over an eleven-entry class must give one job of three pages
# with the names in student order, each where the layout puts it on the paper; Exit in the preview prints nothing; with no printer the
# teacher is offered a PDF file and told where it went; with the print server gone, and with a
# printer that fails in the middle of the job, the teacher is told, nothing claims success and the
# preview stays open.
# Set SCRIVELANDER_SCREENSHOTS to a folder to keep a screenshot of each window met.
#
# Installs nothing (scripts/deps does). Exits 77 (skipped) only when the print server cannot start.
set -u

program=$1
make_class=$2
shots=${SCRIVELANDER_SCREENSHOTS:-}

missing=()
for tool in cupsd lpadmin lpstat Xvfb xdotool pdfinfo pdftotext python3; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Missing: ${missing[*]}. Run scripts/deps first." >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/scrivelander-print-XXXXXX")
# The print server's filters run as another user and must reach its spool folder.
chmod 755 "$work"
mkdir -p "$work"/{cups,cups/spool,cups/cache,cups/state,cups/log,cups/ppd,jobs,home,config,run,tmp}
chmod 700 "$work/run"
chmod 777 "$work/jobs"

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
ok() { echo "ok: $1"; }
fail() {
  echo "FAILED: $1" >&2
  failures=$((failures + 1))
}
check() {
  local what=$1
  shift
  if "$@"; then ok "$what"; else fail "$what"; fi
}

# Retries a condition for up to 30 seconds: the program and the server work at their own pace.
# Nothing measures how long they take.
wait_for() {
  local i
  for ((i = 0; i < 300; ++i)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# --- The print server -------------------------------------------------------------------------
socket="$work/cups/cups.sock"
cat >"$work/cups/cupsd.conf" <<EOF
Listen $socket
LogLevel warn
WebInterface No
Browsing No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
EOF
cat >"$work/cups/cups-files.conf" <<EOF
FileDevice Yes
ServerRoot $work/cups
RequestRoot $work/cups/spool
CacheDir $work/cups/cache
StateDir $work/cups/state
TempDir $work/cups/spool
ErrorLog $work/cups/log/error_log
AccessLog $work/cups/log/access_log
PageLog $work/cups/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
EOF
cupsd -f -c "$work/cups/cupsd.conf" -s "$work/cups/cups-files.conf" >"$work/cups/log/cupsd.out" 2>&1 &
cupsd_pid=$!
pids+=("$cupsd_pid")
if ! wait_for lpstat -h "$socket" -r >/dev/null 2>&1; then
  echo "SKIPPED: the print server (cupsd) cannot start here:" >&2
  cat "$work/cups/log/cupsd.out" "$work/cups/log/error_log" 2>/dev/null >&2
  exit 77
fi
export CUPS_SERVER="$socket"

ppd=""
for candidate in /usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd \
  /usr/share/cups/model/Generic-PDF_Printer-PDF.ppd; do
  [ -f "$candidate" ] && ppd=$candidate && break
done
if [ -z "$ppd" ]; then
  echo "The Generic PDF printer driver is missing (cups-filters). Run scripts/deps first." >&2
  exit 1
fi
# A queue on the Generic PDF driver whose device is a file; the new queue becomes the default.
add_queue() {
  lpadmin -p "$1" -E -v "file://$2" -P "$ppd" 2>/dev/null && lpadmin -d "$1"
}
jobs_of() { lpstat -W all -o "$1" 2>/dev/null | grep -c "^$1-"; }

# --- The display and the class --------------------------------------------------------------
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
if ! wait_for test -s "$work/display"; then
  echo "The virtual display (Xvfb) did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -1 "$work/display")"

class="$work/class.svl"
"$make_class" "$class" || exit 1
expected_names="Adams Baker Clark Dupont Evans Garcia Lambert Nguyen Okafor Young Zeller"

shot_number=0
shot() {
  [ -n "$shots" ] || return 0
  mkdir -p "$shots"
  shot_number=$((shot_number + 1))
  import -window root "$shots/$(printf '%02d' "$shot_number")-$1.png" 2>/dev/null || true
}

visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
is_visible() { [ -n "$(visible "$1")" ]; }
is_gone() { [ -z "$(visible "$1")" ]; }
# Clicks into window $1 at ($2, $3) from its top-left corner: without a window manager this is
# how a window gets the keyboard.
click_in() {
  local id x y
  id=$(visible "$1")
  [ -n "$id" ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$id")"
  x=$2 y=$3
  [ "$x" -lt 0 ] && x=$((WIDTH + x))
  [ "$y" -lt 0 ] && y=$((HEIGHT + y))
  xdotool mousemove $((X + x)) $((Y + y)) click 1
  sleep 0.2
}
keys() {
  xdotool key --delay 80 "$@"
  sleep 0.2
}
main_window="class\.svl"
program_pid=""

# Starts the program over the class with the print server $1 and brings the main window up.
start() {
  env HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" \
    TMPDIR="$work/tmp" CUPS_SERVER="$1" QT_QPA_PLATFORM=xcb \
    "$program" "$class" >>"$work/program.log" 2>&1 &
  program_pid=$!
  pids+=("$program_pid")
  wait_for is_visible "$main_window" || return 1
  # The splash greets every start; a click closes it.
  if wait_for is_visible '^Scrivelander$'; then
    click_in '^Scrivelander$' 20 20
    wait_for is_gone '^Scrivelander$'
  fi
}

# Menus are opened with the mouse: a menu's letter may also be a field's in the same window.
# Reports > Print by Student, up to the preview.
open_preview() {
  click_in "$main_window" 113 8
  keys Down Return
  wait_for is_visible '^Report Preview$' || return 1
}
# The preview's File menu, then the item with letter $1.
preview_file() {
  click_in '^Report Preview$' 20 9
  keys "$1"
}

# File > Exit in the main window; the program must end by itself.
quit() {
  wait_for is_gone '^Report Preview$'
  click_in "$main_window" 18 8
  keys x
  if wait_for bash -c "! kill -0 $program_pid 2>/dev/null"; then
    wait "$program_pid" 2>/dev/null
    return 0
  fi
  fail "the program did not end after File > Exit"
  kill "$program_pid" 2>/dev/null
  return 1
}

# A message box captioned "Print" must come up: it is looked at (screenshot $2) and closed.
told() {
  if wait_for is_visible '^Print$'; then
    click_in '^Print$' 5 5
    shot "$2"
    ok "$1"
    keys Return
  else
    fail "$1: no message came up"
  fi
}

# Where the words of a PDF file stand: one line per word, "page x y word", in points from the
# top left corner of the paper.
word_places() {
  pdftotext -bbox "$1" - | python3 -c '
import re, sys
page = 0
for line in sys.stdin:
    if "<page " in line:
        page += 1
    m = re.search(r"<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>", line)
    if m:
        print(page, m.group(1), m.group(2), m.group(3))
'
}
# The last names of the report stand where the layout puts them: at 1.094 inch from the left
# edge of the paper, the first of each page 2.364 inch from its top, the next ones a band
# (1.396 inch) below each other. Within a quarter of a point (a hundredth of an inch is 0.72
# point): the left and top of a word are those of the text's box.
names_in_place() {
  python3 - "$1" $expected_names <<'PLACES'
import sys
places, names = sys.argv[1], set(sys.argv[2:])
rows = {}
for line in open(places):
    page, x, y, word = line.split(" ", 3)
    if word.strip() in names:
        rows.setdefault(int(page), []).append((float(y), float(x), word.strip()))
bad = []
seen = 0
for page, words in sorted(rows.items()):
    words.sort()
    for i, (y, x, word) in enumerate(words):
        seen += 1
        want_x, want_y = 1.094 * 72, (2.364 + 1.396 * i) * 72
        if abs(x - want_x) > 0.25 or abs(y - want_y) > 0.25:
            bad.append("%s on page %d at %.1f, %.1f pt, not %.1f, %.1f" % (word, page, x, y,
                                                                        want_x, want_y))
if seen != len(names):
    bad.append("%d of the %d names found" % (seen, len(names)))
if bad:
    print("\n".join(bad), file=sys.stderr)
    sys.exit(1)
PLACES
}
# Two files' words stand at the same places, within a quarter of a point.
same_places() {
  python3 - "$1" "$2" <<'SAME'
import sys
a, b = ([l.split(" ", 3) for l in open(f)] for f in sys.argv[1:3])
if len(a) != len(b):
    sys.exit("%d words and %d words" % (len(a), len(b)))
for p, q in zip(a, b):
    if p[0] != q[0] or p[3] != q[3] or abs(float(p[1]) - float(q[1])) > 0.25 or \
            abs(float(p[2]) - float(q[2])) > 0.25:
        sys.exit("%s on page %s at %s, %s pt in one, %s on page %s at %s, %s in the other" % (
            p[3].strip(), p[0], p[1], p[2], q[3].strip(), q[0], q[1], q[2]))
SAME
}

in_order() {
  # The last names as the job's text shows them, in the order they come.
  local text=$1 shown
  shown=$(grep -o -w -E "$(echo "$expected_names" | tr ' ' '|')" "$text" | tr '\n' ' ' | sed 's/ $//')
  [ "$shown" = "$expected_names" ] || {
    echo "names in the job: $shown" >&2
    return 1
  }
}

# --- 1. Print on the default printer --------------------------------------------------------
add_queue classroom "$work/jobs/classroom.pdf"
if start "$socket" && open_preview; then
  shot preview
  preview_file p
  wait_for is_gone '^Report Preview$'
  check "a job arrives on the default printer" wait_for test -s "$work/jobs/classroom.pdf"
  check "the job is printed and done" wait_for bash -c "lpstat -W completed -o classroom | grep -q classroom-"
  if [ -s "$work/jobs/classroom.pdf" ]; then
    pages=$(pdfinfo "$work/jobs/classroom.pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')
    check "the job has the three pages of the report (it has ${pages:-none})" test "${pages:-0}" = 3
    pdftotext -layout "$work/jobs/classroom.pdf" "$work/jobs/classroom.txt"
    check "the job has the title line" grep -q -- "- By Student" "$work/jobs/classroom.txt"
    check "the job has the column headings" grep -q "LASTNAME.*FIRSTNAME.*CHAPTER" "$work/jobs/classroom.txt"
    check "the names come in student order" in_order "$work/jobs/classroom.txt"
    check "the accented name prints right" grep -q "Zoë" "$work/jobs/classroom.txt"
    word_places "$work/jobs/classroom.pdf" >"$work/jobs/classroom.places"
    check "the names stand on the paper where the layout puts them" \
      names_in_place "$work/jobs/classroom.places"
  fi
  check "nothing is told after a job that printed" is_gone '^Print$'
  quit
else
  fail "the preview did not open"
fi
check "one job in all" test "$(jobs_of classroom)" = 1

# --- 2. Exit prints nothing -----------------------------------------------------------------
if start "$socket" && open_preview; then
  preview_file x
  check "Exit closes the preview" wait_for is_gone '^Report Preview$'
  quit
  check "Exit sends no job" test "$(jobs_of classroom)" = 1
else
  fail "the preview did not open for Exit"
fi

# --- 3. A printer that fails in the middle of the job ---------------------------------------
# Its device is a file in a folder that does not exist: the server takes the job, then stops it.
add_queue broken "$work/jobs/missing/broken.pdf"
if start "$socket" && open_preview; then
  preview_file p
  told "the failed job is told" printer-failed
  check "the preview stays open after the failed job" is_visible '^Report Preview$'
  preview_file x
  quit
  check "the failed job is not left to print later" \
    bash -c "! lpstat -W not-completed -o broken | grep -q broken-"
else
  fail "the preview did not open for the failing printer"
fi

# --- 4. No printer: the PDF offer -----------------------------------------------------------
lpadmin -x broken
lpadmin -x classroom
saved="$work/home/class list"
if start "$socket" && open_preview; then
  preview_file p
  if wait_for is_visible '^No Printer: Save the Report as a PDF File$'; then
    click_in '^No Printer: Save the Report as a PDF File$' 5 5
    shot pdf-offer
    # The name box has the keyboard; a name without an extension.
    keys ctrl+a
    xdotool type --delay 20 "$saved"
    keys Return
    told "the teacher is told where the PDF went" pdf-saved
    check "the PDF file has .pdf added" test -s "$saved.pdf"
    check "no file without the extension" test ! -e "$saved"
    if [ -s "$saved.pdf" ]; then
      pages=$(pdfinfo "$saved.pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')
      check "the PDF file has the three pages (it has ${pages:-none})" test "${pages:-0}" = 3
      pdftotext -layout "$saved.pdf" "$work/saved.txt"
      check "the PDF's names come in student order" in_order "$work/saved.txt"
      word_places "$saved.pdf" >"$work/saved.places"
      check "the PDF file's words stand where the printed job's do" \
        same_places "$work/saved.places" "$work/jobs/classroom.places"
    fi
  else
    fail "with no printer the PDF file was not offered"
  fi
  quit
else
  fail "the preview did not open with no printer"
fi

# --- 5. The print server unreachable --------------------------------------------------------
before=$(find "$work" -name '*.pdf' | wc -l)
if start "$work/cups/gone.sock" && open_preview; then
  preview_file p
  told "an unreachable print server is told" server-gone
  check "no PDF offer when the server is only unreachable" is_gone '^No Printer'
  check "the preview stays open when the server is gone" is_visible '^Report Preview$'
  preview_file x
  quit
else
  fail "the preview did not open with the print server gone"
fi
check "nothing written with the server gone" test "$(find "$work" -name '*.pdf' | wc -l)" = "$before"

check "no page folder is left behind" test -z "$(ls -A "$work/tmp")"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed. Program output:" >&2
  cat "$work/program.log" >&2
  exit 1
fi
echo "All printing checks passed."
