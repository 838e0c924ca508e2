#!/usr/bin/env bash
# The whole program in a real terminal, as a user drives it: a private tmux
# server runs it in an 80 x 25 pane; the screens are read back with
# capture-pane and checked by text and position.
#   1. main menu -> conversion menu -> picker -> one image of three from an
#      archive ("o", "2", Enter) -> the picture's name and size -> "n";
#      the Change Directory dialog down into a subdirectory and back up with
#      "..", then Esc; quit with 3; the terminal is restored.
#   2. Ctrl-C in the Change Directory dialog: status 130, terminal restored,
#      no work file left.
#   3. The terminal closes under the program while the picker is shown,
#      with and without a SIGHUP reaching it: it ends and leaves no work file.
#   4. An argument that matches nothing: the message, the menu, quit with 3;
#      status 1, and the failure's line for standard error on the restored
#      terminal (written during the screen, it would have gone with it).
# Usage: tmux_full_flow.sh PATH-TO-NEVRATH
set -u
# Columns are counted in characters: the frames are made of UTF-8 glyphs.
export LC_ALL=C.UTF-8

E2E_NAME=flow
# shellcheck source=tests/e2e/tmux_common.sh
source "$(dirname "$0")/tmux_common.sh"

# The pane runs a wrapper: it notes the terminal modes, runs the program
# (exec keeps its process id, written to nevrath.pid), and reports how it
# ended and whether the modes came back. Its own INT handler lets it outlive
# the program; with "keep" it also outlives its terminal (a HUP handler), so
# no SIGHUP reaches the program when the terminal goes away. The program gets
# the default actions as usual. A fourth argument is handed to the program.
WRAPPER=$WORK/run-nevrath.sh
cat >"$WRAPPER" <<EOF
#!/bin/sh
cd "\$1" || exit 99
trap : INT
[ "\$3" = keep ] && trap : HUP
stty -g >"\$1/stty.before"
TERM=\$2 LC_ALL=C.UTF-8 sh -c 'echo \$\$ >nevrath.pid; exec "\$0" "\$@"' "$BINARY" \${4:+"\$4"}
status=\$?
stty -g >"\$1/stty.after" 2>/dev/null
echo "nevrath ended with status \$status"
echo \$status >"\$1/status"
sleep 0.5  # the test reads the terminal's modes meanwhile
exit \$status
EOF
chmod +x "$WRAPPER"

start() { # name [keep|-] [argument]
  tm new-session -d -s "$1" -x 80 -y 25 "$WRAPPER $WORK/$1 $TERM_NAME ${2:--} ${3:-}" \; \
    set-option -g remain-on-exit on >/dev/null
}

# Waits (at most five seconds) until row ROW shows TEXT at column COL.
wait_for_at() { # name row col text
  local i line
  for i in $(seq 100); do
    line=$(row "$1" "$2")
    [ "${line:$3:${#4}}" = "$4" ] && return 0
    sleep 0.05
  done
  return 1
}

# Checks text at a position, waiting for it to appear; on failure shows the screen.
expect_at() { # name row col text [what]
  if wait_for_at "$1" "$2" "$3" "$4"; then
    pass "$1: ${5:-row $2 column $3 reads \"$4\"}"
  else
    fail "$1: ${5:-row $2 column $3 should read \"$4\"}; the screen is:"
    screen_text "$1" | sed 's/^/    |/'
  fi
}

expect_cursor() { # name col,row what
  local i
  for i in $(seq 40); do
    [ "$(cursor "$1")" = "$2" ] && break
    sleep 0.05
  done
  if [ "$(cursor "$1")" = "$2" ]; then pass "$1: $3"; else fail "$1: $3: the cursor is at $(cursor "$1"), not $2"; fi
}


# Waits (at most ten seconds) until the program has ended: the wrapper has
# noted its status and still holds the pane (it sleeps a little before it
# ends), so the terminal's modes are those the shell gets back.
wait_for_status() { # name
  local i
  for i in $(seq 200); do
    [ -s "$WORK/$1/status" ] && return 0
    sleep 0.05
  done
  return 1
}

expect_ended() { # name status
  if ! wait_for_status "$1"; then
    fail "$1: the program did not end: $(screen_text "$1")"
    return
  fi
  local status modes
  modes=$(pane "$1" 'alt=#{alternate_on} cursor=#{cursor_flag} keypad=#{keypad_cursor_flag}#{keypad_flag} mouse=#{mouse_any_flag}#{mouse_button_flag}#{mouse_sgr_flag}#{mouse_standard_flag}')
  status=$(cat "$WORK/$1/status")
  if [ "$status" = "$2" ]; then pass "$1: ended with status $2"; else fail "$1: ended with status $status, not $2"; fi
  if cmp -s "$WORK/$1/stty.before" "$WORK/$1/stty.after"; then
    pass "$1: terminal modes restored"
  else
    fail "$1: terminal modes differ after the program"
  fi
  if [ "$modes" = "alt=0 cursor=1 keypad=00 mouse=0000" ]; then
    pass "$1: main screen, visible cursor, keypad and mouse modes off"
  else
    fail "$1: the terminal is left with $modes"
  fi
  local i
  for i in $(seq 40); do
    whole_text "$1" | grep -qF "nevrath ended with status $2" && break
    sleep 0.05
  done
  if whole_text "$1" | grep -qF "nevrath ended with status $2"; then
    pass "$1: the shell's line follows on the restored terminal"
  else
    fail "$1: the pane does not show the shell's line"
  fi
}

# 1. The whole flow.
name=flow
mkdir -p "$WORK/$name/sub"
make_tlb "$WORK/$name/castle.tlb" 3 2 4
DOS_DIR=$(dos_path "$WORK/$name")
# C:\TMP\NEVRATH-FLOW-XXXXXX\FLOW has 31 characters, one more than the Path
# field holds: the field shows its short form, and so does the one of SUB.
[ ${#DOS_DIR} = 31 ] || fail "$name: the input directory $DOS_DIR is not 31 characters long"
PATH_FIELD=$(printf '%-30s' 'C:\..\FLOW')
PATH_FIELD_SUB=$(printf '%-30s' 'C:\..\FLOW\SUB')
start $name

expect_at $name 1 21 "NEVRATH Conversion Program, V1.20" "the main menu's title"
expect_at $name 13 2 "Number: " "the main menu asks for a number"
key $name 1
expect_at $name 5 2 "Which method would you like to use?"
expect_at $name 7 2 " 1) Convert a single file..."
expect_at $name 9 2 " 2) Convert all of the TLB files..."
expect_at $name 11 2 " 3) Return to main menu..."
expect_cursor $name 10,13 "the conversion menu's cursor stands behind \"Number: \""
key $name 1
# The frame's full blocks are blanks in reversed colours.
expect_at $name 23 0 "  Selected file=castle.tlb" "the picker selects the archive"
# The heading runs from column 2 on the frame; the page number, printed
# last, covers it from column 62.
heading="Imported art (*.tlb) files in $DOS_DIR$(printf ' %.0s' $(seq 60))"
expect_at $name 0 2 "${heading:0:60}" "the picker's heading names the input directory"
expect_at $name 0 62 "Page: 1 of 1" "one page"
expect_at $name 2 0 "  castle.tlb" "the archive is the first name of the page"
# The list is held in memory: the run has made its work directory, and
# nothing of it lies beside the archives.
if compgen -G "$WORK/$name/.nevrath-*/lock" >/dev/null && [ ! -e "$WORK/$name/art.tmp" ]; then pass "$name: the list is the run's own (its work directory made, nothing beside the archives)"; else fail "$name: no work directory, or a list beside the archives"; fi

key $name Enter
expect_at $name 1 2 "CASTLE.TLB contains 3 images."
expect_at $name 3 2 "Would you like to extract only (O)ne image or (A)ll of them?"
expect_at $name 5 2 "Press <O> for one image, or <A> for all."
key $name o
expect_at $name 7 2 "Which image would you like? (1 to 3) "
expect_cursor $name 39,7 "the reply is typed behind the question"
key $name 2
expect_at $name 7 39 "2" "the reply is echoed"
key $name Enter
expect_at $name 2 2 "Would you like to convert another file? (Y)es or (N)o:"
if row $name 0 | grep -qE '^Extracting\.*Compressing\.*Success!'; then
  pass "$name: the picture line reads Extracting, Compressing, Success!"
else
  fail "$name: the picture line is \"$(row $name 0)\""
fi
# castle: a base of 6 letters is the whole prefix; picture 2 of 3 is padded to 8.
pictures=$(cd "$WORK/$name" && ls ./*.pcx 2>/dev/null | tr '\n' ' ')
if [ "$pictures" = "./castle02.pcx " ]; then pass "$name: the one picture is castle02.pcx"; else fail "$name: pictures written: $pictures"; fi
if [ -e "$WORK/$name/castle02.pcx" ]; then
  size=$(od -An -tu2 -j8 -N4 "$WORK/$name/castle02.pcx" | tr -s ' ')
  if [ "$size" = " 7 3" ]; then pass "$name: castle02.pcx is 8 x 4"; else fail "$name: castle02.pcx declares x/y max$size"; fi
fi
key $name n
expect_at $name 5 2 "Current Input directory is $DOS_DIR" "\"n\" goes back to the main menu"

key $name 2
expect_at $name 3 15 "╔═[■]═══════════ Change Directory ═══════════════╗" "the Change Directory frame"
expect_at $name 6 19 "$PATH_FIELD" "the Path field shows the input directory"
expect_at $name 9 19 "..           " "\"..\" is the first entry"
expect_at $name 10 19 "sub          " "the subdirectory is listed"
expect_at $name 19 18 "◄■▒" "the thumb stands at the start of the track"
expect_cursor $name 19,9 "the cursor rests on the highlighted entry"
key $name Down
expect_cursor $name 19,10 "Down moves to the subdirectory"
expect_at $name 19 46 "▒■►" "the thumb moves to the end of the track (1 entry)"
key $name Enter
expect_at $name 6 19 "$PATH_FIELD_SUB" "Enter goes down into SUB"
expect_at $name 10 19 "             " "SUB holds no directory"
expect_cursor $name 19,9 "the selection starts again at \"..\""
key $name Enter
expect_at $name 6 19 "$PATH_FIELD" "\"..\" goes back up"
expect_at $name 10 19 "sub          " "the subdirectory is listed again"
key $name Escape
expect_at $name 5 2 "Current Input directory is $DOS_DIR" "Esc cancels: the input directory is the one before"
if [ -e "$WORK/$name/nevrath.ini" ]; then fail "$name: Cancel wrote the settings file"; else pass "$name: Cancel saves nothing"; fi
key $name 3
expect_ended $name 0
expect_no_work_files $name
if whole_text $name | grep -qF "Change Directory"; then fail "$name: the program's screen stays after the end"; fi

# 2. Ctrl-C in the Change Directory dialog.
name=interrupt
mkdir -p "$WORK/$name/deeper"
start $name
expect_at $name 13 2 "Number: " "the main menu"
key $name 2
expect_at $name 10 19 "deeper       " "the dialog lists the subdirectory"
key $name C-c
expect_ended $name 130
expect_no_work_files $name
if whole_text $name | grep -qF "Program terminated prematurely.."; then
  pass "$name: the last words are on the restored terminal"
else
  fail "$name: the last words are missing"
fi

# 3. The terminal goes away while the picker is shown: once with the shell
# that started the program ending with it (the program then gets SIGHUP),
# once with the shell living on (the program sees only its terminal close).
running() { # pid: alive and not a zombie
  [ -r "/proc/$1/stat" ] && [ "$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)" != Z ]
}
for name in hangup hangup-unsignalled; do
  mkdir -p "$WORK/$name"
  make_tlb "$WORK/$name/castle.tlb" 3 2 4
  if [ $name = hangup ]; then start $name; else start $name keep; fi
  expect_at $name 13 2 "Number: " "the main menu"
  key $name 1
  expect_at $name 5 2 "Which method would you like to use?" "the conversion menu"
  key $name 1
  expect_at $name 23 0 "  Selected file=castle.tlb" "the picker"
  # The list is held in memory: the run has made its work directory, and
  # nothing of it lies beside the archives.
  if compgen -G "$WORK/$name/.nevrath-*/lock" >/dev/null && [ ! -e "$WORK/$name/art.tmp" ]; then pass "$name: the list is the run's own (its work directory made, nothing beside the archives)"; else fail "$name: no work directory, or a list beside the archives"; fi
  pid=$(cat "$WORK/$name/nevrath.pid" 2>/dev/null)
  tm kill-pane -t $name
  for i in $(seq 100); do
    running "$pid" || break
    sleep 0.05
  done
  if running "$pid"; then
    fail "$name: the program runs on after its terminal closed"
    kill -9 "$pid" 2>/dev/null
  else
    pass "$name: the program ended when its terminal closed"
  fi
  if [ $name = hangup-unsignalled ]; then
    for i in $(seq 40); do [ -s "$WORK/$name/status" ] && break; sleep 0.05; done
    if [ "$(cat "$WORK/$name/status" 2>/dev/null)" = 129 ]; then
      pass "$name: status 129, as for SIGHUP"
    else
      fail "$name: status $(cat "$WORK/$name/status" 2>/dev/null), not 129"
    fi
  fi
  expect_no_work_files $name
done

# 4. An argument that matches nothing.
name=nomatch
mkdir -p "$WORK/$name"
start $name - nothere
expect_at $name 23 2 "Press enter to continue" "the no-files message waits"
key $name Enter
expect_at $name 13 2 "Number: " "the main menu follows"
key $name 3
expect_ended $name 1
if whole_text $name | grep -v '^$' | grep -B1 -F "nevrath ended with status" | head -1 |
  grep -qxF "nothere.tlb: no archive matches"; then
  pass "$name: the failure's line is on the restored terminal, after the screen"
else
  fail "$name: the failure's line is missing: $(whole_text $name)"
fi

finish
