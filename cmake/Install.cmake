# What `cmake --install` puts under the prefix: the program and its control library with the registrar in
# bin/ and lib/, the launcher, the icon in the hicolor theme and the AppStream description in share/.
include(GNUInstallDirs)

set(QUILLON_APP_ID org.example.quillon.Quillon)
set(QUILLON_ICON_SIZES 16 22 24 32 48 64 128 256)

install(TARGETS Quillon orvregsvr RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS OrvButton LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})

# The program knows it runs installed when the library lies where this path leads from its own folder.
file(RELATIVE_PATH QUILLON_BIN_TO_LIB ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
target_compile_definitions(Quillon PRIVATE QUILLON_BIN_TO_LIB="${QUILLON_BIN_TO_LIB}")

install(FILES ${PROJECT_SOURCE_DIR}/resources/install/${QUILLON_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/install/${QUILLON_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon: the picture itself as the scalable one, and drawn at each usual size.
set(icon_folder ${PROJECT_BINARY_DIR}/icons/hicolor)
set(icon_files)
foreach(size IN LISTS QUILLON_ICON_SIZES)
  list(APPEND icon_files ${icon_folder}/${size}x${size}/apps/quillon.png)
endforeach()
add_custom_command(OUTPUT ${icon_files}
                   COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
                           $<TARGET_FILE:quillon_icons> ${PROJECT_SOURCE_DIR}/resources/quillon.svg ${icon_folder}
                           ${QUILLON_ICON_SIZES}
                   DEPENDS quillon_icons ${PROJECT_SOURCE_DIR}/resources/quillon.svg
                   COMMENT "Drawing the icon at ${QUILLON_ICON_SIZES} pixels")
add_custom_target(quillon_icon_pictures ALL DEPENDS ${icon_files})
foreach(size IN LISTS QUILLON_ICON_SIZES)
  install(FILES ${icon_folder}/${size}x${size}/apps/quillon.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/resources/quillon.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
