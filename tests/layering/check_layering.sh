#!/usr/bin/env bash
# What the layers' include roots leave open. Each layer is compiled with its own root and the roots of the
# layers below it, so a header of a layer above does not resolve - unless it is named by a path that climbs
# out ("../ui/..."), an absolute path, or through Qt's shared include root (<QtWidgets/QWidget>). So: no
# include climbs or starts at /, every quoted include names a file of its own layer or of one below, and a
# Qt header named by its module is of a module the layer links. Also: a file name appears in one layer
# only, so that an include always names one file, today's list has one writer, and no folders include each
# other round a loop.
# Usage: check_layering.sh <src folder> [<Qt's include root, the folder of QtCore/>]
set -uo pipefail
src=${1:?source folder}
qt=${2:-}
status=0

report() { # <what> <hits>
  if [ -n "$2" ]; then
    echo "$1"
    echo "$2" | sed 's/^/  /'
    status=1
  fi
}

# file:line:include for every #include under a folder, the include without its quotes or brackets.
includes() { # <folder> <quote: " or <>
  grep -rnE --include='*.h' --include='*.cpp' "^[[:space:]]*#[[:space:]]*include[[:space:]]*$2" "$src/$1" 2>/dev/null |
    sed -E 's/^([^:]*:[0-9]+):[^"<]*["<]([^">]*)[">].*/\1:\2/'
}
# The same with the file named from src/.
shown() { sed "s|^$src/|src/|"; }

report "No include may climb out of its folder or start at the root of the disk:" \
  "$(includes '' '["<]' | grep -E ':[0-9]+:(/|(.*/)?\.\.(/|$))' | shown)"

# The layers each layer may include from: itself, then the ones below it. Headers the build generates
# (Version.h, moc files) are named by their template or their source.
declare -A below=([core]="core" [platform]="platform core" [ui]="ui core" [main]="main ui platform core"
                  [controls]="controls")
for layer in "${!below[@]}"; do
  hits=$(includes "$layer" '"' | while IFS=: read -r file line inc; do
    here=${file%/*}
    [ -e "$here/$inc" ] || [ -e "$here/${inc%.moc}.cpp" ] && continue
    found=
    for root in ${below[$layer]}; do
      if [ -e "$src/$root/$inc" ] || [ -e "$src/$root/$inc.in" ]; then
        found=1
        break
      fi
    done
    [ -z "$found" ] && echo "$file:$line:$inc"
  done | shown)
  report "src/$layer may include only its own files and those of: ${below[$layer]}" "$hits"
done

# Folders point one way too: the graph of "a file of folder A includes a header of folder B" (B in A's
# layer or one below) has no loop. tsort names the folders of the first loop it finds.
edges=$(for layer in "${!below[@]}"; do
  includes "$layer" '"' | while IFS=: read -r file line inc; do
    [[ $inc == */* ]] || continue
    for root in ${below[$layer]}; do
      if [ -e "$src/$root/$inc" ]; then
        # A file's folder: its layer and the first folder below it, or the layer for a file at its root.
        rest=${file#"$src/$layer"/}
        from=$layer
        [[ $rest == */* ]] && from=$layer/${rest%%/*}
        to=$root/${inc%%/*}
        [ "$from" != "$to" ] && echo "$from $to"
        break
      fi
    done
  done
done | sort -u)
report "Folders must not include each other, directly or round a loop:" \
  "$(echo "$edges" | tsort 2>&1 >/dev/null | sed -n 's/^tsort: \([^:]*\)$/\1/p' | sed 's/^[^ ]*: //')"

# Qt's modules by layer: core links Core and Sql, platform no Widgets. A Qt header named by its module
# (<QtGui/QColor>) is checked by that name; one named by its class (<QColor>), when Qt's root is given, by
# the module folder it is found in.
in_modules() { # <folder> <modules as a|b>: file:line:include for each Qt header of those modules
  includes "$1" '<' | while IFS=: read -r file line inc; do
    case "$inc" in
    Qt*/*) [[ ${inc%%/*} =~ ^($2)$ ]] && echo "$file:$line:$inc" ;;
    Q*) if [ -n "$qt" ]; then
          for m in ${2//|/ }; do [ -e "$qt/$m/$inc" ] && echo "$file:$line:$inc" && break; done
        fi ;;
    esac
  done | shown
}
not_in_modules() { # <folder> <modules as a|b>: the Qt headers found in none of them
  includes "$1" '<' | while IFS=: read -r file line inc; do
    case "$inc" in
    Qt*/*) [[ ${inc%%/*} =~ ^($2)$ ]] || echo "$file:$line:$inc" ;;
    Q*) if [ -n "$qt" ]; then
          found=
          for m in ${2//|/ }; do [ -e "$qt/$m/$inc" ] && found=1 && break; done
          [ -z "$found" ] && echo "$file:$line:$inc"
        fi ;;
    esac
  done | shown
}
report "src/core may use only Qt Core and Qt Sql:" "$(not_in_modules core 'QtCore|QtSql')"
report "src/platform must not use Qt Widgets:" "$(in_modules platform 'QtWidgets')"

# Today's list has one owner: every other file only reads it (a record's own fields are the pop-ups' to set).
report "Only core/reminders/TodayReminds.cpp may replace or edit gReminds:" \
  "$(grep -rnE --include='*.h' --include='*.cpp' 'gReminds[[:space:]]*(=[^=]|\.(Add|TryAdd|Remove)[[:space:]]*\()' \
       "$src" 2>/dev/null | grep -v '^[^:]*/core/reminders/TodayReminds\.cpp:' | shown)"

report "File names must be unique across the layers; found more than once:" \
  "$(find "$src/core" "$src/platform" "$src/ui" "$src/main" "$src/controls" -type f \( -name '*.h' -o -name '*.cpp' \) \
       -printf '%f\n' | sort | uniq -d)"

[ $status -eq 0 ] && echo "layering: clean"
exit $status
