// The bounds of one gateway search: however the devices on the network
// answer, a search ends within discovery (twice it at worst) plus reading,
// and holds at most these many bytes of any one answer.
#pragma once

#include <chrono>
#include <cstddef>

struct GatewaySearchLimits {
    // How long SSDP replies are collected. The library waits up to twice as
    // long while replies keep trickling in.
    std::chrono::milliseconds discovery{2000};
    // One device: its description and its port mappings.
    std::chrono::milliseconds perDevice{2000};
    // All devices together, after discovery.
    std::chrono::milliseconds reading{3000};
    std::size_t maxDevices = 16;
    std::size_t maxDescriptionBytes = 64 * 1024; // headers included
    std::size_t maxReplyBytes = 16 * 1024;       // one port mapping answer
    std::size_t maxPortMappings = 64;
};
