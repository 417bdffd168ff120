# The site, build-web/site: the laboratory's worker script and every file of
# web/site-files.txt, each under its own name (the site is flat, so its addresses do not
# depend on the source folders), index.html with its script block written from the list.
# Included by the top CMakeLists.txt with web_site set; sets page_outputs, every file it
# writes into the site.
set(web_dir ${PROJECT_SOURCE_DIR}/web)
set(site_list ${web_dir}/site-files.txt)
set(site_tools ${web_dir}/build/cmake)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${site_list})
file(STRINGS ${site_list} site_lines REGEX "^[^#]")

set(lab_worker_script ${web_site}/figurinhas-lab-worker.js)
add_custom_command(OUTPUT ${lab_worker_script}
    COMMAND ${CMAKE_COMMAND} -DMODULE=$<TARGET_FILE:figurinhas_lab>
            -DWORKER=${web_dir}/lab/lab-worker.js -DOUTPUT=${lab_worker_script}
            -P ${site_tools}/LabWorkerScript.cmake
    DEPENDS figurinhas_lab ${web_dir}/lab/lab-worker.js ${site_tools}/LabWorkerScript.cmake
    VERBATIM)

# The scripts that the build writes and index.html loads among the copied ones.
set(built_scripts figurinhas.js figurinhas-lab-worker.js)
set(page_outputs ${lab_worker_script})
set(site_names)
set(page_scripts)
set(index_page)
foreach(line ${site_lines})
    if(line MATCHES "^system +(/[^ ]+) +([^ /]+)$")
        # A file of a Debian package (web/build/build.sh installs the package by name).
        set(kind system)
        set(path ${CMAKE_MATCH_1})
        set(name ${CMAKE_MATCH_2})
        if(NOT EXISTS ${path})
            message(FATAL_ERROR "web/site-files.txt: ${path} is missing (its Debian package is not installed)")
        endif()
    elseif(line MATCHES "^(script|built|page|file) +([^ ]+)$")
        set(kind ${CMAKE_MATCH_1})
        set(path ${CMAKE_MATCH_2})
        get_filename_component(name ${path} NAME)
    else()
        message(FATAL_ERROR "web/site-files.txt: '${line}' is not 'KIND PATH' or 'system PATH NAME'")
    endif()
    if(name IN_LIST site_names)
        message(FATAL_ERROR "web/site-files.txt: two files would be ${name} in the site")
    endif()
    list(APPEND site_names ${name})
    if(kind STREQUAL "built" AND NOT name IN_LIST built_scripts)
        message(FATAL_ERROR "web/site-files.txt: the build writes no ${name}")
    endif()
    if(kind STREQUAL "script" OR kind STREQUAL "built")
        list(APPEND page_scripts ${name})
    endif()
    if(kind STREQUAL "page")
        set(index_page ${path})
    elseif(NOT kind STREQUAL "built")
        set(source ${web_dir}/${path})
        if(kind STREQUAL "system")
            set(source ${path})
        endif()
        add_custom_command(OUTPUT ${web_site}/${name}
            COMMAND ${CMAKE_COMMAND} -E copy ${source} ${web_site}/${name}
            DEPENDS ${source})
        list(APPEND page_outputs ${web_site}/${name})
    endif()
endforeach()
if(NOT index_page)
    message(FATAL_ERROR "web/site-files.txt names no page")
endif()

list(JOIN page_scripts "," page_script_names)
get_filename_component(index_name ${index_page} NAME)
add_custom_command(OUTPUT ${web_site}/${index_name}
    COMMAND ${CMAKE_COMMAND} -DPAGE=${web_dir}/${index_page} -DSCRIPTS=${page_script_names}
            -DOUTPUT=${web_site}/${index_name} -P ${site_tools}/PageScripts.cmake
    DEPENDS ${web_dir}/${index_page} ${site_list} ${site_tools}/PageScripts.cmake
    VERBATIM)
list(APPEND page_outputs ${web_site}/${index_name})
add_custom_target(figurinhas_page ALL DEPENDS ${page_outputs})
