# The menu entry as installed, made at install time, when the prefix is known (it may be
# given only then: cmake --install build --prefix ~/.local). It starts the installed game
# by its full path: a desktop menu starts programs with the session's PATH, which seldom
# holds ~/.local/bin or another prefix's bin, and a bare "zandork" there is "not found"
# with nothing shown to the player.
#
# Included from the install code with
#   ZANDORK_ENTRY_SOURCE   the entry as written in assets/desktop (Exec=zandork)
#   ZANDORK_ENTRY_PROGRAM  the installed game's full path
#   ZANDORK_ENTRY_BUILT    where the entry for this prefix is written

if(ZANDORK_ENTRY_PROGRAM MATCHES "[\n\r]")
  message(FATAL_ERROR "${ZANDORK_ENTRY_PROGRAM}: a desktop entry cannot start a program "
                      "whose path holds a line break; install into another prefix")
endif()

# The Exec key's own quoting: an argument holding a reserved character is quoted, and in
# quotes ", `, $ and \ take a backslash; % is doubled, since %f and the like are field
# codes. Then the quoting of every string value: \ becomes \\.
set(program "${ZANDORK_ENTRY_PROGRAM}")
string(REPLACE "%" "%%" program "${program}")
if(program MATCHES "[ \t\"'\\\\><~|&;$*?#()`]")
  string(REPLACE "\\" "\\\\" program "${program}")
  string(REPLACE "\"" "\\\"" program "${program}")
  string(REPLACE "`" "\\`" program "${program}")
  string(REPLACE "$" "\\$" program "${program}")
  set(program "\"${program}\"")
endif()
string(REPLACE "\\" "\\\\" program "${program}")

file(READ "${ZANDORK_ENTRY_SOURCE}" entry)
string(REGEX MATCH "\nExec=zandork\n" written "${entry}")
if(NOT written)
  message(FATAL_ERROR "${ZANDORK_ENTRY_SOURCE}: no line \"Exec=zandork\" to give the "
                      "installed path")
endif()
string(REPLACE "\nExec=zandork\n" "\nExec=${program}\n" entry "${entry}")
file(WRITE "${ZANDORK_ENTRY_BUILT}" "${entry}")
