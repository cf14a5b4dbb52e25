// The desktop client's icons: the drawing each one is made of, and the sizes
// the programs carry. The drawings (SVG) are turned into pixels when the
// project is built (tools/render_icons), so the programs draw none of them.
#pragma once

#include "resources/resource_ids.h"

struct IconSource {
    int id;
    const char* name;
    const char* drawing; // the SVG it is drawn from
    bool failedMark;     // the red mark of a host whose last update failed
};

inline constexpr IconSource kIconSources[] = {
    {IDI_APP, "app", "app.svg", false},
    {IDI_ACCOUNT, "account", "account.svg", false},
    {IDI_GROUP, "group", "group.svg", false},
    {IDI_HOST, "host", "host.svg", false},
    {IDI_HOST_FAILED, "host_failed", "host.svg", true},
    {IDI_MX_HOST, "mx_host", "mx_host.svg", false},
    {IDI_MX_HOST_FAILED, "mx_host_failed", "mx_host.svg", true},
};

inline constexpr int kIconSizes[] = {16, 32};

inline const IconSource* FindIconSource(int id) {
    for (const auto& source : kIconSources)
        if (source.id == id)
            return &source;
    return nullptr;
}
