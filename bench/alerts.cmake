varnel_bench(bench_alerts SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_alerts.cpp LIBS varnel_alerts varnel_delivery)
