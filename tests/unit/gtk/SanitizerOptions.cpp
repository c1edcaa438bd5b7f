// Under AddressSanitizer the tests that run a fault in a child under a memory
// cap cannot cap its address space (the sanitizer reserves terabytes of it),
// so the sanitizer's own limits stand in: no single allocation above 512 MiB,
// and the process ends past 1.5 GiB resident.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=512:hard_rss_limit_mb=1536"; }
#endif
