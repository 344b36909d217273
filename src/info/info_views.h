#pragma once

// The page host builds the news (8195), F10 (8196) and notes (8197) views through these factories.
namespace info {
void RegisterInfoViews();
}  // namespace info
