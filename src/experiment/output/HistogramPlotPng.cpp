// The plot as a file, apart from its drawing: the web edition draws plots but writes no files.
#include "experiment/output/HistogramPlot.h"

#include "platform/Png.h"

namespace fig {

bool writeHistogramPlot(const ColourTable& colours, const HistogramPlotData& data,
                        const std::string& path, std::string& error) {
    const Canvas::Pixels pixels = histogramPlotPixels(colours, data);
    return writeIndexedPng({pageWidth, pageHeight, {pixels.begin(), pixels.end()}}, path, error);
}

}  // namespace fig
