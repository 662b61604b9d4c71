varnel_bench(bench_records_listing SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_records_listing.cpp LIBS varnel_records)
