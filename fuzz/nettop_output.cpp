// The per-process network tool's output: lines, headers and blocks, in pieces of any size.

#include "FuzzSupport.h"
#include "performance/sampling/NettopOutputParser.h"

using tarvello::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto text = tarvello::fuzz::textOf(data, size);
    tarvello::NettopOutputParser whole;
    tarvello::NettopOutputParser pieces;
    bool wholeKept = whole.consume(text);
    bool piecesKept = true;
    for (std::size_t start = 0; start < text.size() && piecesKept; start += 7) {
        piecesKept = pieces.consume(text.substr(start, 7));
    }
    if (wholeKept && piecesKept) {
        require(whole.latestCountersByProcess() == pieces.latestCountersByProcess(),
                "the same bytes give the same block however they arrive");
    }
    return 0;
}
