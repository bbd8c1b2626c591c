// The cross-promotion tests talk to the same loopback HTTP server as the download tests; its source
// is built into this test binary too (plain HTTP: the TLS part is left out here).
#include "../platform/net/TestServer.cpp"
