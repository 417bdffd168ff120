# The manual page: figurinhas.1.in in English; each po/man/LANGUAGE.po translates it through
# po4a (pt_BR's is installed as pt, where man looks for every Portuguese locale). The build
# fills in the version afterwards, so that a new version leaves the translations as they are.
find_program(PO4A_TRANSLATE po4a-translate)
find_program(PO4A_UPDATEPO po4a-updatepo)
set(manual_source ${CMAKE_CURRENT_SOURCE_DIR}/man/figurinhas.1.in)
set(manual_template ${CMAKE_BINARY_DIR}/po/man/figurinhas-manual.pot)
set(manual_options -f man -M UTF-8 -L UTF-8 -m ${manual_source})

configure_file(${manual_source} ${generated}/man/en/figurinhas.1 @ONLY)
install(FILES ${generated}/man/en/figurinhas.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
list(APPEND package_files ${generated}/man/en/figurinhas.1)

set(manual_translation ${PROJECT_SOURCE_DIR}/po/man/pt_BR.po)
set(translated_page ${generated}/man/pt/figurinhas.1)
# Every message translated (-k 100), or the build stops.
add_custom_command(OUTPUT ${translated_page}
    COMMAND ${PO4A_TRANSLATE} ${manual_options} -p ${manual_translation} -k 100
            -l ${translated_page}.in
    COMMAND ${CMAKE_COMMAND} -DINPUT=${translated_page}.in -DOUTPUT=${translated_page}
            -DPROJECT_VERSION=${PROJECT_VERSION} -P ${CMAKE_CURRENT_SOURCE_DIR}/man/Version.cmake
    DEPENDS ${manual_source} ${manual_translation} ${CMAKE_CURRENT_SOURCE_DIR}/man/Version.cmake
    COMMENT "Translating the manual page" VERBATIM)
install(FILES ${translated_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/pt/man1)
list(APPEND package_files ${translated_page})

# The manual's messages, for the catalogue check (po/check.sh) and for updating the
# translation: cmake --build build --target figurinhas_manual_po_update.
add_custom_command(OUTPUT ${manual_template}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/po/man
    COMMAND ${CMAKE_COMMAND} -E rm -f ${manual_template}
    COMMAND ${PO4A_UPDATEPO} -f man -M UTF-8 -m ${manual_source} -p ${manual_template}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    DEPENDS ${manual_source}
    COMMENT "Collecting the manual's messages" VERBATIM)
add_custom_target(figurinhas_manual_po_update
    COMMAND msgmerge --update --backup=none --quiet --no-wrap ${manual_translation}
            ${manual_template}
    DEPENDS ${manual_template} VERBATIM)
if(FIG_TESTS)
    # The tests' tools include po4a; the program's build needs none.
    add_custom_target(figurinhas_manual_template ALL DEPENDS ${manual_template})
    add_test(NAME po_manual_pt_BR
             COMMAND bash ${PROJECT_SOURCE_DIR}/po/check.sh ${manual_template} ${manual_translation})
    set_tests_properties(po_manual_pt_BR PROPERTIES LABELS po TIMEOUT 60)
endif()
