/*
 * Watches an integer percentage that other code writes and, frame by frame, puts it on a text
 * object as a number with a percent sign. A changed value is also copied to the output field and
 * logged.
 */
#include "game/content/DownloadProgress.hpp"

#include "engine/core/Reflection.hpp"
#include "engine/ui/Graphic.hpp"

namespace hm::game::content {

const reflect::TypeInfo& DownloadProgress::staticType() {
    static const auto info = reflect::TypeBuilder<DownloadProgress>("DownloadProgress")
                                 .field("downloadProgressInput", &DownloadProgress::downloadProgressInput)
                                 .field("downloadProgressOutput", &DownloadProgress::downloadProgressOutput)
                                 .field("Text", &DownloadProgress::Text)
                                 .build();
    return info;
}

void DownloadProgress::onStart() {
    downloadProgressOutput = 0;
}

void DownloadProgress::onUpdate() {
    // The cache starts at 0, so an input still at 0 logs nothing; going 0, 42, 42, 43 logs twice,
    // for 42 and for 43.
    if (downloadProgressInput != cachedDownloadProgressInput) {
        cachedDownloadProgressInput = downloadProgressInput;
        downloadProgressOutput = downloadProgressInput;
        world().log().info("downloadProgressInput " + std::to_string(downloadProgressInput));
    }
    if (Text)
        if (auto* t = Text->getComponent<ui::Text>()) t->setText(std::to_string(downloadProgressInput) + "%");
}

} // namespace hm::game::content
