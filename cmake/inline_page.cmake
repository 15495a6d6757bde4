# Makes the page in one file: index.html with the script it loads written into it.
# cmake -DPAGE=index.html -DSCRIPT=zandork-single.js -DOUT=zandork-single.html -P inline_page.cmake
file(READ "${PAGE}" page)
file(READ "${SCRIPT}" script)
# A "</script" inside the code would end the element early.
string(REPLACE "</script" "<\\/script" script "${script}")
string(FIND "${page}" "<script src=\"zandork.js\"" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${PAGE} loads no zandork.js")
endif()
string(SUBSTRING "${page}" 0 ${at} before)
string(SUBSTRING "${page}" ${at} -1 rest)
string(FIND "${rest}" "</script>" end)
math(EXPR end "${end} + 9")
string(SUBSTRING "${rest}" ${end} -1 after)
file(WRITE "${OUT}" "${before}<script>${script}</script>${after}")
