/*
 * Opens libcurl at run time and fills a table of function pointers, so that callers reach the
 * library through the table. Load does the work and reports the first obstacle as an error;
 * LoadCurl runs it once and hands out a pointer to the kept table.
 */
#include "platform/net/CurlCalls.h"

#include "platform/engine/SharedLibrary.h"

namespace net {

namespace {

engine::Result<CurlCalls> Load() {
    auto library = engine::SharedLibrary::Open("libcurl.so.4");
    if (!library) return engine::Result<CurlCalls>::Fail(library.Error());
    const engine::SharedLibrary& lib = library.Value();
    CurlCalls c;
    // The names are bound as one set: a single missing function fails the whole load, so whoever
    // gets a table need not test its pointers one by one.
    const engine::Result<void> bound = engine::SharedLibrary::AllBound({
        lib.Bind(c.global_init, "curl_global_init"),
        lib.Bind(c.version_info, "curl_version_info"),
        lib.Bind(c.free, "curl_free"),
        lib.Bind(c.url, "curl_url"),
        lib.Bind(c.url_set, "curl_url_set"),
        lib.Bind(c.url_get, "curl_url_get"),
        lib.Bind(c.url_strerror, "curl_url_strerror"),
        lib.Bind(c.url_cleanup, "curl_url_cleanup"),
        lib.Bind(c.easy_init, "curl_easy_init"),
        lib.Bind(c.easy_setopt, "curl_easy_setopt"),
        lib.Bind(c.easy_getinfo, "curl_easy_getinfo"),
        lib.Bind(c.easy_strerror, "curl_easy_strerror"),
        lib.Bind(c.easy_cleanup, "curl_easy_cleanup"),
        lib.Bind(c.multi_init, "curl_multi_init"),
        lib.Bind(c.multi_setopt, "curl_multi_setopt"),
        lib.Bind(c.multi_add_handle, "curl_multi_add_handle"),
        lib.Bind(c.multi_remove_handle, "curl_multi_remove_handle"),
        lib.Bind(c.multi_perform, "curl_multi_perform"),
        lib.Bind(c.multi_info_read, "curl_multi_info_read"),
        lib.Bind(c.multi_poll, "curl_multi_poll"),
        lib.Bind(c.multi_strerror, "curl_multi_strerror"),
        lib.Bind(c.multi_cleanup, "curl_multi_cleanup"),
    });
    if (!bound) return engine::Result<CurlCalls>::Fail(bound.Error());
    return c;
}

}  // namespace

engine::Result<const CurlCalls*> LoadCurl() {
    // The outcome is kept whether good or bad, so a failed load is not tried again in this
    // process. The returned pointer refers into this static.
    static const engine::Result<CurlCalls> loaded = Load();
    if (!loaded) return engine::Result<const CurlCalls*>::Fail(loaded.Error());
    return &loaded.Value();
}

}  // namespace net
