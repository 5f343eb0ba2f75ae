# The floors of the two towers, bottom up: a folder may link and include
# only its own floor and the floors listed before it. The top CMakeLists.txt
# adds the folders in this order, and the configure writes the list to
# floors.txt in the build folder for scripts/check-floors, so the build and
# the include check read one list.

# The core: models, file formats, printing and transfers (no Qt Widgets).
# The panel diagram symbols are drawn by the barcode renderer, and the
# thermal options record is owned by the job's template set, so their small
# libraries come before the barcodes and the document. The designers'
# headless models stand on the design items.
set(QV_CORE_FLOORS
    platform
    foundation
    panels/symbols
    barcodes
    printing/options
    document
    printing
    designer
    printing/pageprinter
    designitems
    panels/model
    workshop/model
    import
    linkware
    webupdate)

# The shared windows, then each engine folder's windows, then the window
# folders.
set(QV_WINDOW_FLOORS
    foundation/ui
    barcodes/ui
    printing/ui
    designer/ui
    designitems/ui
    import/ui
    linkware/ui
    webupdate/ui
    webupdate/senddata
    editing
    workshop
    panels
    shell
    updatetool
    app)

# qv_write_floors(<file>): one floor a line, "core <folder>" or
# "windows <folder>", bottom up.
function(qv_write_floors file)
  set(text "# Written by the configure from cmake/Floors.cmake: the floors, bottom up.\n")
  foreach(folder ${QV_CORE_FLOORS})
    string(APPEND text "core ${folder}\n")
  endforeach()
  foreach(folder ${QV_WINDOW_FLOORS})
    string(APPEND text "windows ${folder}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${file} CONTENT "${text}")
endfunction()
