#!/usr/bin/env bash
# Closes the one hole that the layers' include roots leave: Qt's own include root makes every Qt module's
# headers reachable. core may use neither QtWidgets nor QtGui, platform not QtWidgets, and a file name
# appears in one layer only, so that an include always names one file. Also: today's list has one writer.
# Usage: check_layering.sh <src folder>
set -uo pipefail
src=${1:?source folder}
status=0

forbid() { # <folder> <pattern> <what>
  local hits
  hits=$(grep -rnE --include='*.h' --include='*.cpp' "$2" "$src/$1" 2>/dev/null)
  if [ -n "$hits" ]; then
    echo "src/$1 must not use $3:"
    echo "$hits" | sed 's/^/  /'
    status=1
  fi
}

widgets='#[[:space:]]*include[[:space:]]*[<"](QtWidgets/|Q(Widget|Dialog|MainWindow|Application|Label|PushButton|MessageBox|FileDialog|SystemTrayIcon|Menu|Action|LineEdit|ComboBox|TreeWidget|ListWidget|TableWidget|MdiArea|MdiSubWindow|SpinBox|CheckBox|RadioButton|TabWidget|HeaderView|AbstractButton|Layout|BoxLayout|GridLayout)[">])'
gui='#[[:space:]]*include[[:space:]]*[<"](QtGui/|Q(GuiApplication|Pixmap|Image|Icon|Painter|Color|Font|Region|Bitmap|KeyEvent|MouseEvent|Screen|Window|DesktopServices)[">])'
forbid core "$widgets" "Qt Widgets"
forbid core "$gui" "Qt Gui"
forbid platform "$widgets" "Qt Widgets"

# Today's list has one owner: every other file only reads it (a record's own fields are the pop-ups' to set).
writes=$(grep -rnE --include='*.h' --include='*.cpp' 'gReminds[[:space:]]*(=[^=]|\.(Add|TryAdd|Remove)[[:space:]]*\()' \
           "$src" 2>/dev/null | grep -v '^[^:]*/core/reminders/TodayReminds\.cpp:')
if [ -n "$writes" ]; then
  echo "Only core/reminders/TodayReminds.cpp may replace or edit gReminds:"
  echo "$writes" | sed 's/^/  /'
  status=1
fi

dups=$(find "$src/core" "$src/platform" "$src/ui" "$src/main" "$src/controls" -type f \( -name '*.h' -o -name '*.cpp' \) \
         -printf '%f\n' | sort | uniq -d)
if [ -n "$dups" ]; then
  echo "File names must be unique across the layers; found more than once:"
  echo "$dups" | sed 's/^/  /'
  status=1
fi
[ $status -eq 0 ] && echo "layering: clean"
exit $status
