varnel_bench(bench_records_sales SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_records_sales.cpp LIBS varnel_records)
