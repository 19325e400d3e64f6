# Shared by the end-to-end scripts of schemakr.exe and SCHEMAKR.EXE: their
# tables of cases write lists as texts between '|' marks.

# The text between '|' marks: "|a|b" is a and b, "|" one empty text, "" none.
split_list() {  # LIST -> the array `items`
  items=()
  local rest=$1
  while [ -n "$rest" ]; do
    rest=${rest#|}
    items+=("${rest%%|*}")
    [[ $rest == *"|"* ]] && rest="|${rest#*|}" || rest=
  done
}
