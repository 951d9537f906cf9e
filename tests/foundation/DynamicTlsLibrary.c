// A library with thread-local data, loaded at run time: each thread that
// touches the data gets a block of its own from malloc.
__thread char threadBytes[32];
char *ThreadBytes(void) { return threadBytes; }
