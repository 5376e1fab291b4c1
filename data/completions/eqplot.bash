# bash completion for eqplot: its options, the names --screen takes, and
# file names for --file.
_eqplot() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
  case $prev in
    --screen) mapfile -t COMPREPLY < <(compgen -W 'kitty sixel window blocks' -- "$cur"); return ;;
    --file) mapfile -t COMPREPLY < <(compgen -f -- "$cur"); return ;;
  esac
  mapfile -t COMPREPLY < <(compgen -W '--screen --file -h --help --version' -- "$cur")
}
complete -F _eqplot eqplot
