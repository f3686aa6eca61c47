# bash completion for cdlistpage: its options, the formats after --format,
# the code pages after --codepage, the date orders after --date-order, the
# kinds after --listing, and file names for the listings and the page.
_cdlistpage() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]} prefix=''
  local options='--format -o --output --title --codepage --date-order --listing -h --help --version --'
  local formats='classic csv jsonl catalog'
  local code_pages='raw utf-8 437 720 737 775 850 852 855 857 858 860 861 862 863 864 865 866
    869 874 1250 1251 1252 1253 1254 1255 1256 1257 1258 932 936 949 950'
  # --codepage=CP and the like: three words where '=' breaks words (as it
  # does by default), else one.
  if [[ $prev == = && $COMP_CWORD -ge 2 ]]; then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  elif [[ $cur == --*=* ]]; then
    prev=${cur%%=*} prefix=${cur%%=*}= cur=${cur#*=}
  fi
  local word
  for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
    if [[ $word == -- ]]; then
      # After --, every word is a file name.
      options='' prev=''
      break
    fi
  done
  case $prev in
    --format)
      COMPREPLY=($(compgen -P "$prefix" -W "$formats" -- "$cur"))
      return
      ;;
    --codepage)
      COMPREPLY=($(compgen -P "$prefix" -W "$code_pages" -- "$cur"))
      return
      ;;
    --date-order)
      COMPREPLY=($(compgen -P "$prefix" -W 'dmy mdy' -- "$cur"))
      return
      ;;
    --listing)
      COMPREPLY=($(compgen -P "$prefix" -W 'auto dir powershell bare tree ls' -- "$cur"))
      return
      ;;
    --title)
      COMPREPLY=()
      return
      ;;
  esac
  if [[ $cur == -* && -n $options ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return
  fi
  compopt -o filenames 2>/dev/null
  COMPREPLY=($(compgen -f -- "$cur"))
}
complete -F _cdlistpage cdlistpage
