# The student's manual from its Markdown source to plain text.
# Headings: the text with a line under it.
/^# /{
  s/^# //
  h
  s/./=/g
  H
  x
  b
}
/^## /{
  s/^## //
  h
  s/./-/g
  H
  x
  b
}
s/^### //
# A picture: its caption and where its file is.
s/^!\[([^]]*)\]\(([^)]*)\)$/[Picture: \1; the file \2 in the documentation folder of the suite]/
s/\*\*//g
s/`//g
