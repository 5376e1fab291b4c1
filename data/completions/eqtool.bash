# bash completion for eqtool: the commands, the global options, each
# command's own options, colour names for add and edit and file names where a file
# is asked for.
_eqtool() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
  local cmds='list add edit remove clear undo eval test explain render'
  local cmd='' w
  for w in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
    case " $cmds " in *" $w "*) cmd=$w; break ;; esac
  done
  case $prev in
    --file | -o) mapfile -t COMPREPLY < <(compgen -f -- "$cur"); return ;;
    --format) mapfile -t COMPREPLY < <(compgen -W 'png ppm svg' -- "$cur"); return ;;
    --scale) mapfile -t COMPREPLY < <(compgen -W '1 2 3 4 5 6 7 8' -- "$cur"); return ;;
  esac
  local words='--file --wait -h --help --version'
  case $cmd in
    '') words="$cmds $words" ;;
    list) words="--names --json $words" ;;
    add | edit) words="Black Blue Green Cyan Red Magenta Brown LtGray DkGray LtBlue LtGreen LtCyan
      LtRed LtMagenta Yellow White $words" ;;
    render) words="--camera --size --scale --format -o $words" ;;
  esac
  mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
}
complete -F _eqtool eqtool
