varnel_bench(bench_records SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_records.cpp LIBS varnel_records)
