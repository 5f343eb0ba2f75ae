# `cmake --install build --prefix P`: both programs and what they read beside
# them in P/lib/quibrel-vextane (the program's data folder is its own
# folder: the stock catalogue in "Stock"), started through links in P/bin;
# a desktop entry for each program, the job files' MIME type with the
# labelling program as its handler, and the icons.
include(GNUInstallDirs)
set(QV_INSTALL_PROGRAM_DIR ${CMAKE_INSTALL_LIBDIR}/quibrel-vextane)
install(TARGETS quibrel-vextane orlenby-update RUNTIME DESTINATION ${QV_INSTALL_PROGRAM_DIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/Stock DESTINATION ${QV_INSTALL_PROGRAM_DIR})
foreach(program quibrel-vextane orlenby-update)
  install(CODE "
    set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(MAKE_DIRECTORY \"\${bin}\")
    file(CREATE_LINK \"../${QV_INSTALL_PROGRAM_DIR}/${program}\" \"\${bin}/${program}\" SYMBOLIC)
    message(STATUS \"Installing: \${bin}/${program} -> ../${QV_INSTALL_PROGRAM_DIR}/${program}\")")
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/quibrel-vextane.desktop
              ${CMAKE_SOURCE_DIR}/resources/desktop/orlenby-update.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/quibrel-vextane-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME quibrel-vextane.xml)
install(FILES ${CMAKE_SOURCE_DIR}/shell/resources/PNG/Catalogue.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/pixmaps RENAME quibrel-vextane.png)
install(FILES ${CMAKE_SOURCE_DIR}/shell/resources/actions/actTempReloadXML.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/pixmaps RENAME orlenby-update.png)
