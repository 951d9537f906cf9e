// The leak check at exit survives a library with thread-local data loaded
// at run time.  AddressSanitizer's runtime (up to GCC 13) takes a block
// whose address lies 16 bytes past a page boundary for one with a header
// of an old C library, reads a made-up range before it, and its leak
// checker then dies at exit ("Tracer caught signal 11").  Where the block
// lands depends on every allocation before it, so any change to what the
// program reads at start (fonts, the data folders) makes it come and go.
// Threads are started here, each shifting the heap a little, until one
// block lands there; the program then ends with that thread alive.  It
// passes only when the runtime is told not to guess (the test settings:
// intercept_tls_get_addr=0).  Exit 77: no block landed there (skipped).
#include <dlfcn.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

static char *(*threadBytes)(void);
static pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t placed = PTHREAD_COND_INITIALIZER;
static pthread_cond_t never = PTHREAD_COND_INITIALIZER;
static int done;
static int landed;

static void *Run(void *arg) {
  const long shifts = (long)arg;
  for (long i = 0; i < shifts; ++i) free(malloc(32));
  const uintptr_t block = (uintptr_t)threadBytes();
  pthread_mutex_lock(&mutex);
  if (block % 4096 == 16) landed = 1;
  ++done;
  pthread_cond_signal(&placed);
  for (;;) pthread_cond_wait(&never, &mutex);  // alive until the program ends
  return NULL;
}

int main(void) {
  void *library = dlopen(LIBRARY, RTLD_NOW);
  if (!library) {
    fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  threadBytes = (char *(*)(void))dlsym(library, "ThreadBytes");
  for (long n = 0; n < 2000 && !landed; ++n) {
    pthread_t thread;
    if (pthread_create(&thread, NULL, Run, (void *)n) != 0) return 1;
    pthread_mutex_lock(&mutex);
    while (done <= n) pthread_cond_wait(&placed, &mutex);
    pthread_mutex_unlock(&mutex);
  }
  if (!landed) {
    printf("no thread-local block landed 16 bytes past a page boundary\n");
    return 77;
  }
  printf("a thread-local block landed 16 bytes past a page boundary\n");
  return 0;
}
