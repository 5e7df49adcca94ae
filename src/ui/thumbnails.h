#pragma once
// Small square pictures of the designs' photos for the home screen's list.
//
// A photo is decoded at 160 pixels on the files' decoding threads (never on
// the interface thread, never on the build jobs' threads), cut to a centred
// square and kept for the rest of the run, so that rebuilding a
// screen shows it at once. A photo that cannot be read is remembered as such
// and not tried again until forgotten.
#include <QImage>
#include <QObject>
#include <QString>

#include <map>
#include <set>

namespace vt {

class Files;

class Thumbnails : public QObject {
    Q_OBJECT
public:
    // Longest side a photo is decoded to for its thumbnail.
    static constexpr int kDecodeSide = 160;

    explicit Thumbnails(Files& files, QObject* parent = nullptr);

    // The square picture of photo `name`; a null image while it is being
    // decoded, when it failed, or before it was asked for.
    QImage picture(const QString& name) const;
    bool failed(const QString& name) const { return failed_.count(name) != 0; }
    bool pending(const QString& name) const { return running_.count(name) != 0; }
    int pendingCount() const { return int(running_.size()); }

    // Starts decoding `name` unless it is known or under way; ready(name)
    // follows on the interface thread when it ends, picture or not.
    void request(const QString& name);
    // Drops what is known of `name` (its file was deleted or replaced).
    void forget(const QString& name);

    // The centred square of a decoded picture (exposed for tests).
    static QImage squareOf(const QImage& picture);

Q_SIGNALS:
    void ready(const QString& name);

private:
    Files& files_;
    std::map<QString, QImage> pictures_;
    std::set<QString> failed_;
    std::set<QString> running_;
};

} // namespace vt
