#pragma once
// HTTP downloads awaited from timed sequences, and the readers for what they bring: JSON with a
// nesting limit, pictures checked from their header.
#include "platform/net/Download.h"
#include "platform/net/HttpClient.h"
#include "platform/net/JsonReader.h"
#include "platform/net/Limits.h"
#include "platform/net/Picture.h"
#include "platform/net/PictureFile.h"
#include "platform/net/Response.h"
