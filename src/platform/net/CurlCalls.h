#pragma once
#include <curl/curl.h>

#include <string>

#include "platform/engine/Result.h"

namespace net {

/// The libcurl functions the HTTP client calls, bound from the library the first time a client
/// starts: a run that downloads nothing never loads libcurl and the many libraries it stands on.
struct CurlCalls {
    decltype(::curl_global_init)* global_init = nullptr;
    decltype(::curl_version_info)* version_info = nullptr;
    decltype(::curl_free)* free = nullptr;
    decltype(::curl_url)* url = nullptr;
    decltype(::curl_url_set)* url_set = nullptr;
    decltype(::curl_url_get)* url_get = nullptr;
    decltype(::curl_url_strerror)* url_strerror = nullptr;
    decltype(::curl_url_cleanup)* url_cleanup = nullptr;
    decltype(::curl_easy_init)* easy_init = nullptr;
    decltype(::curl_easy_setopt)* easy_setopt = nullptr;
    decltype(::curl_easy_getinfo)* easy_getinfo = nullptr;
    decltype(::curl_easy_strerror)* easy_strerror = nullptr;
    decltype(::curl_easy_cleanup)* easy_cleanup = nullptr;
    decltype(::curl_multi_init)* multi_init = nullptr;
    decltype(::curl_multi_setopt)* multi_setopt = nullptr;
    decltype(::curl_multi_add_handle)* multi_add_handle = nullptr;
    decltype(::curl_multi_remove_handle)* multi_remove_handle = nullptr;
    decltype(::curl_multi_perform)* multi_perform = nullptr;
    decltype(::curl_multi_info_read)* multi_info_read = nullptr;
    decltype(::curl_multi_poll)* multi_poll = nullptr;
    decltype(::curl_multi_strerror)* multi_strerror = nullptr;
    decltype(::curl_multi_cleanup)* multi_cleanup = nullptr;
};

/// libcurl's functions, loaded on the first call (later calls return the same table at once), or why
/// the library cannot be loaded or which function it lacks.
engine::Result<const CurlCalls*> LoadCurl();

}  // namespace net
