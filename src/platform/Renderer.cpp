/*
 * Builds quads and filled rectangles on the backend's DrawGeometry, and the default upload of a
 * decoded picture on its CreateTexture.
 */
#include "platform/Renderer.h"

namespace platform {

void Renderer::DrawQuad(TextureId tex, const Vec2 corners[4], Color c, Vec2 uv0, Vec2 uv1, Material mat) {
  // corners: top-left, top-right, bottom-right, bottom-left (in drawing order, y down)
  Vertex v[4] = {
      {corners[0], c, {uv0.x, uv0.y}},
      {corners[1], c, {uv1.x, uv0.y}},
      {corners[2], c, {uv1.x, uv1.y}},
      {corners[3], c, {uv0.x, uv1.y}},
  };
  // Two triangles that share the diagonal from corner 0 to corner 2.
  static constexpr int idx[6] = {0, 1, 2, 0, 2, 3};
  DrawGeometry(tex, v, idx, mat);
}

TextureId Renderer::CreateTextureFromImage(const std::string& key, DecodedImage& img) {
  // CreateTexture takes RGBA bytes, so a BGRA picture must be reordered first.
  if (img.layout == PixelLayout::BGRA) SwapRedBlue(img);
  return CreateTexture(key, img.width, img.height, img.pixels);
}

void Renderer::FillRect(Rect r, Color c) {
  Vec2 corners[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
  DrawQuad(0, corners, c);
}

}  // namespace platform
