# The reversal report as a spreadsheet: a variant's rows with their types and formats, the title
# block and the listing's totals as the printed page has them.
add_library(estornos_planilha STATIC PlanilhaRelatorio.cpp PlanilhaRelatorio.h)
target_include_directories(estornos_planilha PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)
target_link_libraries(estornos_planilha PUBLIC estornos_queries estornos_xlsx PRIVATE estornos_report)
# The report window and its runs to a file write it.
target_link_libraries(estornos_estorno PUBLIC estornos_planilha)
