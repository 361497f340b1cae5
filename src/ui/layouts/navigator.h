// The root navigator: a stack of full-window routes, the top one shown. Routes are opened by
// name from the route table the application installs, or as ready pages. The application's
// one navigator is Navigator::root(); code without a screen of its own opens its dialogs and
// toasts over it.
#pragma once

#include <QList>
#include <QPointer>
#include <QStackedWidget>
#include <QVariantMap>

#include <functional>

class Navigator : public QStackedWidget
{
    Q_OBJECT
public:
    using Builder = std::function<QWidget *(const QVariantMap &arguments)>;

    struct Route
    {
        QString name;
        Builder build;
        // What the secondary pane shows instead, where the route's own page wraps a bare form
        // in a title bar of its own; empty: the page itself.
        Builder buildForPane;
    };

    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    static Navigator *root();
    static void setRoot(Navigator *navigator);

    void setRoutes(QList<Route> routes);
    // The page of names that the table lacks ("" is the shell); nullptr: no such route.
    void setGeneratedRoute(std::function<QWidget *(const QString &, const QVariantMap &)> build);
    const Route *route(const QString &name) const;

    // Builds the page of a route; throws std::invalid_argument for a name without a route or
    // arguments it cannot use.
    QWidget *build(const QString &name, const QVariantMap &arguments = {}) const;

    // Each returns false (and reports the failure) when the route cannot be built; the stack
    // is then unchanged.
    bool pushNamed(const QString &name, const QVariantMap &arguments = {});
    bool pushReplacementNamed(const QString &name, const QVariantMap &arguments = {});
    // Replaces the whole stack: logout, the session steps.
    bool pushNamedAndRemoveAll(const QString &name, const QVariantMap &arguments = {});
    void push(QWidget *page, const QString &name = QString());
    // Builds every route opened by name again, with its arguments (after a change of the
    // language); pages pushed as ready pages stay as they are.
    void rebuildAll();
    // Removes the top route; the last one stays.
    void pop();

    int depth() const { return int(m_entries.size()); }
    QWidget *top() const;
    QString topName() const;
    QStringList names() const;
    // Whether the page is one of the routes on the stack.
    bool contains(const QWidget *page) const;

Q_SIGNALS:
    void stackChanged();

private:
    struct Entry
    {
        QString name;
        QPointer<QWidget> page;
        bool byName = false;
        QVariantMap arguments;
    };
    void watch(QWidget *page);
    void pushEntry(QWidget *page, const QString &name, bool byName, const QVariantMap &arguments);
    void showTop();
    void removeEntry(qsizetype index);

    QList<Route> m_routes;
    std::function<QWidget *(const QString &, const QVariantMap &)> m_generated;
    QList<Entry> m_entries;
};
