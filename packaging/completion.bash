# bash completion for songhop and tracklift: the flags, and file names after a flag that takes
# a file. Installed once under each program's name.
_tunebridge() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  if ((COMP_CWORD > 1)); then
    case $prev in
      --out-file | --failed-file | --report-file | --chrome-exe-path)
        compopt -o filenames
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return 0
        ;;
      --token | --client) return 0 ;;
    esac
  fi
  [[ $cur == -* ]] || return 0 # the playlist link: nothing to offer
  local flags
  if ((COMP_CWORD == 1)); then
    # The first argument is the playlist link, or one of these alone.
    flags="--version --help"
  else
    flags="--login --client --token --no-saving-token-client --out-file --failed-file --report-file --help"
    [[ ${COMP_WORDS[0]##*/} == tracklift ]] && flags+=" --chrome-exe-path --debug --chrome-search"
  fi
  mapfile -t COMPREPLY < <(compgen -W "$flags" -- "$cur")
}
complete -F _tunebridge songhop tracklift
