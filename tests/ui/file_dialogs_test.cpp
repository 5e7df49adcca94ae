// The platform's file choosers as the program shows them (Qt's own dialog,
// offscreen): each answers exactly once, and a dialog closed from outside
// while its own message box is open (a screen reader can do that over the
// accessibility bus) neither crashes nor answers twice.
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/file_dialogs.h"
#include "ui/shell/dialogs.h"

using namespace vt;

namespace {

class FileDialogsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }

    // Save As onto an existing file asks whether to replace it; Open with a
    // name that does not exist says so. Both boxes run inside the dialog's
    // accept(); the dialog is rejected from a timer while its box is open,
    // then the box is answered.
    void closedWhileItsOwnBoxIsOpenAnswersNoneOnce_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<int>("boxAnswer");
        QTest::newRow("save as, replacing refused") << true << int(QMessageBox::No);
        QTest::newRow("save as, replacing confirmed") << true << int(QMessageBox::Yes);
        QTest::newRow("open, file not found") << false << int(QMessageBox::Ok);
    }
    void closedWhileItsOwnBoxIsOpenAnswersNoneOnce()
    {
        QFETCH(bool, save);
        QFETCH(int, boxAnswer);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile existing(folder.filePath(QStringLiteral("model.stl")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();

        QWidget owner;
        owner.resize(400, 300);
        owner.show();
        QtFileDialogs dialogs(&owner);
        std::vector<std::optional<QString>> answers;
        const auto record = [&answers](std::optional<QString> chosen) { answers.push_back(std::move(chosen)); };
        if (save)
            dialogs.saveFile({QStringLiteral("STL"), {QStringLiteral("stl")}}, QStringLiteral("model.stl"), &owner, record);
        else
            dialogs.openFile({QStringLiteral("Photos"), {QStringLiteral("jpg")}}, &owner, record);
        QPointer<QFileDialog> dialog = owner.findChild<QFileDialog*>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        dialog->setDirectory(folder.path());
        dialog->selectFile(folder.filePath(save ? QStringLiteral("model.stl") : QStringLiteral("missing.jpg")));

        bool boxSeen = false;
        QTimer outside;
        outside.setInterval(10);
        connect(&outside, &QTimer::timeout, this, [&] {
            QMessageBox* box = dialog ? dialog->findChild<QMessageBox*>() : nullptr;
            if (!box || !box->isVisible())
                return;
            outside.stop();
            boxSeen = true;
            dialog->reject();
            // The box's loop runs on meanwhile, as it would while the user reads it.
            QTimer::singleShot(50, box, [box, boxAnswer] {
                if (QAbstractButton* button = box->button(QMessageBox::StandardButton(boxAnswer)))
                    button->click();
            });
        });
        outside.start();
        static_cast<QDialog*>(dialog.data())->accept(); // returns once the box is answered
        outside.stop();

        QVERIFY(boxSeen);
        QTRY_VERIFY(dialog.isNull());
        QTest::qWait(100);
        QCOMPARE(answers.size(), std::size_t(1));
        QVERIFY(!answers.front().has_value());
    }

    // The ordinary ways still answer once each: a chosen file, and cancel.
    void answersTheChosenPathOrNoneOnce()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QWidget owner;
        owner.show();
        QtFileDialogs dialogs(&owner);
        for (const bool accept : {true, false}) {
            std::vector<std::optional<QString>> answers;
            dialogs.saveFile({QStringLiteral("STL"), {QStringLiteral("stl")}}, QStringLiteral("new.stl"), &owner,
                             [&answers](std::optional<QString> chosen) { answers.push_back(std::move(chosen)); });
            QPointer<QFileDialog> dialog = owner.findChild<QFileDialog*>();
            QVERIFY(dialog);
            dialog->setDirectory(folder.path());
            dialog->selectFile(folder.filePath(QStringLiteral("new.stl")));
            if (accept)
                static_cast<QDialog*>(dialog.data())->accept();
            else
                dialog->reject();
            QTRY_VERIFY(dialog.isNull());
            QCOMPARE(answers.size(), std::size_t(1));
            if (accept)
                QCOMPARE(answers.front(), std::optional<QString>(folder.filePath(QStringLiteral("new.stl"))));
            else
                QVERIFY(!answers.front().has_value());
        }
    }

    // A screen that goes while its chooser is open never hears the answer,
    // whichever chooser it was and however the user ends it; one that stays
    // hears it once.
    void answerToAReceiverThatIsGoneIsDropped_data()
    {
        QTest::addColumn<QString>("chooser");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("gone");
        for (const char* chooser : {"open", "save", "folder"})
            for (const bool accept : {true, false})
                for (const bool gone : {true, false})
                    QTest::newRow((std::string(chooser) + (accept ? ", chosen" : ", cancelled")
                                   + (gone ? ", receiver gone" : ", receiver stays")).c_str())
                        << QString::fromLatin1(chooser) << accept << gone;
    }
    void answerToAReceiverThatIsGoneIsDropped()
    {
        QFETCH(QString, chooser);
        QFETCH(bool, accept);
        QFETCH(bool, gone);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile existing(folder.filePath(QStringLiteral("photo.jpg")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        QWidget owner;
        owner.show();
        QtFileDialogs dialogs(&owner);
        auto receiver = std::make_unique<QObject>();
        int answers = 0;
        const auto record = [&answers](std::optional<QString>) { ++answers; };
        if (chooser == QStringLiteral("open"))
            dialogs.openFile({QStringLiteral("Photos"), {QStringLiteral("jpg")}}, receiver.get(), record);
        else if (chooser == QStringLiteral("save"))
            dialogs.saveFile({QStringLiteral("STL"), {QStringLiteral("stl")}}, QStringLiteral("new.stl"), receiver.get(),
                             record);
        else
            dialogs.chooseFolder(receiver.get(), record);
        QPointer<QFileDialog> dialog = owner.findChild<QFileDialog*>();
        QVERIFY(dialog);
        dialog->setDirectory(folder.path());
        dialog->selectFile(chooser == QStringLiteral("open") ? folder.filePath(QStringLiteral("photo.jpg"))
                           : chooser == QStringLiteral("save") ? folder.filePath(QStringLiteral("new.stl"))
                                                               : folder.path());
        if (gone)
            receiver.reset();
        if (accept)
            static_cast<QDialog*>(dialog.data())->accept();
        else
            dialog->reject();
        QTRY_VERIFY(dialog.isNull());
        QTest::qWait(50);
        QCOMPARE(answers, gone ? 0 : 1);
    }

    // On an account without a pictures folder, the photo dialog opens in the
    // home folder with an empty name box, not in the parent of the missing
    // folder with its name offered as the file to open.
    void photoDialogOfANewAccountOpensAtHomeWithNoName()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QByteArray savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        QWidget owner;
        owner.show();
        QtFileDialogs dialogs(&owner);
        dialogs.openFile({QStringLiteral("Photos"), {QStringLiteral("jpg")}}, nullptr, [](std::optional<QString>) {});
        QPointer<QFileDialog> dialog = owner.findChild<QFileDialog*>();
        qputenv("HOME", savedHome);
        QVERIFY(dialog);
        QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(home.path()).canonicalPath());
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        QCOMPARE(name->text(), QString());
        dialog->reject();
        QTRY_VERIFY(dialog.isNull());
    }

    // The question before files that exist are replaced: the program's own
    // dialog over the owner's window, in the language of the moment, naming
    // the files. The focus starts on keeping them, so Escape or a stray Enter
    // replaces nothing; Tab then Space on "Replace" replaces. One answer each.
    void replaceQuestionIsAnsweredFromTheKeyboard_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("Escape keeps them") << QStringLiteral("escape") << false;
        QTest::newRow("Space on the focused choice keeps them") << QStringLiteral("space") << false;
        QTest::newRow("Tab, Space replaces them") << QStringLiteral("tab space") << true;
    }
    void replaceQuestionIsAnsweredFromTheKeyboard()
    {
        QFETCH(QString, keys);
        QFETCH(bool, replaced);
        QWidget owner;
        owner.resize(600, 400);
        owner.show();
        QVERIFY(QTest::qWaitForWindowActive(&owner));
        std::string language = "en";
        QtFileDialogs dialogs(&owner, [&language] { return Tr(language); });
        language = "fr";
        std::vector<bool> answers;
        dialogs.confirmReplace({QStringLiteral("/p/Hall_Base.stl"), QStringLiteral("/p/Hall_Head.stl")}, &owner,
                               [&answers](bool replace) { answers.push_back(replace); });
        QPointer<VtDialog> box = owner.findChild<VtDialog*>();
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        const Tr fr("fr");
        QCOMPARE(box->windowTitle(), QString::fromStdString(fr("replace_title_many")));
        QVERIFY2(box->bodyLabel()->text().contains(QStringLiteral("Hall_Base.stl, Hall_Head.stl")),
                 qPrintable(box->bodyLabel()->text()));
        QWidget* keep = box->findChild<QWidget*>(QStringLiteral("choice0"));
        auto* replace = box->findChild<QAbstractButton*>(QStringLiteral("choice1"));
        QVERIFY(keep && replace);
        QCOMPARE(replace->text(), QString::fromStdString(fr("replace")));
        QTRY_COMPARE(QApplication::focusWidget(), keep);
        for (const QString& key : keys.split(QLatin1Char(' '))) {
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused);
            QTest::keyClick(focused, key == QLatin1String("escape") ? Qt::Key_Escape
                                     : key == QLatin1String("tab")  ? Qt::Key_Tab
                                                                    : Qt::Key_Space);
        }
        QTRY_COMPARE(answers.size(), std::size_t(1));
        QCOMPARE(answers.front(), replaced);
        QTRY_VERIFY(!box || !box->isVisible());
        QTest::qWait(50);
        QCOMPARE(answers.size(), std::size_t(1));
    }
};

} // namespace

QTEST_MAIN(FileDialogsTest)
#include "file_dialogs_test.moc"
