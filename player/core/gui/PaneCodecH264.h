// The pane's decoder interface over the H.264 decoder.
#pragma once

#include "player/codec/CodecH264.h"
#include "player/core/PaneEngine.h"

namespace tl {

// Adapts CCodecH264 to IPaneDecoder by forwarding each call with its arguments unchanged, so
// results and failure values are the codec's own. The codec is a member by value: every adapter
// has its own decoding state and brightness and contrast calls, and the codec ends with its
// adapter.
class PaneCodecH264 final : public IPaneDecoder {
public:
    bool Decode(int width, int height, const std::uint8_t* data, std::size_t size) override
    {
        return m_codec.Decode(width, height, data, size);
    }
    const std::uint8_t* GetPicture(bool mirror, int deinterlaceSetting, bool playing) override
    {
        return m_codec.GetPicture(mirror, deinterlaceSetting, playing);
    }
    void Close() override { m_codec.Close(); }
    void Flush() override { m_codec.Flush(); }
    int GetBrightness() const override { return m_codec.GetBrightness(); }
    int GetContrast() const override { return m_codec.GetContrast(); }
    void SetBrightness(int value) override { m_codec.SetBrightness(value); }
    void SetContrast(int value) override { m_codec.SetContrast(value); }

private:
    CCodecH264 m_codec;
};

}  // namespace tl
