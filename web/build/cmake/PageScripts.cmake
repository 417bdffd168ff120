# Writes the page (PAGE) into the site (OUTPUT) with its script block, one <script> a name
# of SCRIPTS (comma-separated, in web/site-files.txt's order), in place of the marker line.
# The page holds no script of its own, so none can load outside the list.
#   cmake -DPAGE=... -DSCRIPTS=a.js,b.js -DOUTPUT=... -P PageScripts.cmake
set(marker "<!-- The page's scripts: the build writes them here from web/site-files.txt. -->")
file(READ ${PAGE} page)
string(FIND "${page}" "${marker}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "${PAGE} lacks the line ${marker}")
endif()
if(page MATCHES "<script")
    message(FATAL_ERROR "${PAGE} has a <script> of its own: list it in web/site-files.txt")
endif()
string(REPLACE "," ";" scripts "${SCRIPTS}")
set(block "")
foreach(script ${scripts})
    string(APPEND block "<script src=\"${script}\"></script>\n")
endforeach()
string(REPLACE "${marker}\n" "${block}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
