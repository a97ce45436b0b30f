# The reversal report as a spreadsheet: a variant's rows with their types and formats, the title
# block and the listing's totals as the printed page has them.
add_library(estornos_planilha STATIC PlanilhaRelatorio.cpp PlanilhaRelatorio.h)
estornos_layer_root(estornos_planilha)
target_link_libraries(estornos_planilha PUBLIC estornos_queries estornos_xlsx PRIVATE estornos_report estornos_decimal)
# A run of a variant writes it.
target_link_libraries(estornos_estorno PUBLIC estornos_planilha)
