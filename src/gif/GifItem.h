#pragma once

// The parts of a GIF image: the base of every block the image is made of, and
// the owning list that holds frames and extensions. An item keeps a link to
// its image, through which it reports warnings.

#include <memory>
#include <string>
#include <vector>

#include "gif/GifGraphic.h"
#include "gif/GifStream.h"
#include "gif/GifTypes.h"

class TGIFImage;

class TGIFItem : public TPersistent {
public:
    std::string ClassName() const override { return "TGIFItem"; }
    TGIFImage* Image() const { return m_image; }
    virtual TGIFVersion RequiredVersion() const { return Version87a; }
    virtual void SaveToStream(TStream& stream) = 0;
    void ReportWarning(TGIFSeverity severity, const std::string& message);

protected:
    explicit TGIFItem(TGIFImage* image) : m_image(image) {}
    TGIFImage* m_image;
};

void ForwardGIFWarning(TGIFImage* image, TPersistent* sender, TGIFSeverity severity, const std::string& message);

template <class T>
class TGIFList : public TPersistent {
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    T& Items(int index) const { return *m_items.at(static_cast<std::size_t>(index)); }
    T& operator[](int index) const { return Items(index); }
    int IndexOf(const T* item) const
    {
        for (std::size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i].get() == item)
                return static_cast<int>(i);
        return -1;
    }
    // Takes ownership and appends; an item already held keeps its place.
    int Add(std::unique_ptr<T> item)
    {
        const int found = IndexOf(item.get());
        if (found >= 0) {
            (void)item.release();  // the list owns it already
            return found;
        }
        m_items.push_back(std::move(item));
        return Count() - 1;
    }
    void Delete(int index)
    {
        // Out of the list first, so the item's destructor finds nothing to unregister.
        std::unique_ptr<T> item = std::move(m_items.at(static_cast<std::size_t>(index)));
        m_items.erase(m_items.begin() + index);
        item.reset();
    }
    void Clear()
    {
        while (!m_items.empty())
            Delete(0);
    }
    // Takes the item out without freeing it; the caller becomes its owner.
    std::unique_ptr<T> Remove(T& item)
    {
        const int index = IndexOf(&item);
        if (index < 0)
            return nullptr;
        std::unique_ptr<T> owned = std::move(m_items[static_cast<std::size_t>(index)]);
        m_items.erase(m_items.begin() + index);
        return owned;
    }
    // Called by an item's destructor: drop the entry without freeing again.
    void Forget(T* item)
    {
        for (auto it = m_items.begin(); it != m_items.end(); ++it)
            if (it->get() == item) {
                (void)it->release();
                m_items.erase(it);
                return;
            }
    }
    void Move(int from, int to)
    {
        auto item = std::move(m_items.at(static_cast<std::size_t>(from)));
        m_items.erase(m_items.begin() + from);
        m_items.insert(m_items.begin() + to, std::move(item));
    }
    virtual void SaveToStream(TStream& stream)
    {
        for (auto& item : m_items)
            item->SaveToStream(stream);
    }
    virtual TGIFImage* Image() const = 0;
    void ReportWarning(TPersistent* sender, TGIFSeverity severity, const std::string& message)
    {
        ForwardGIFWarning(Image(), sender, severity, message);
    }

    ~TGIFList() override { Clear(); }

protected:
    TGIFList() = default;
    std::vector<std::unique_ptr<T>> m_items;
};
