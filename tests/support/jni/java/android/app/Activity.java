// Stand-in for android.app.Activity: an application context of its own, and a UI thread (one
// named Java thread with a queue) on which runOnUiThread runs its runnables in order.
package android.app;

import android.content.Context;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.TimeUnit;

public class Activity extends Context {
  public static final String UI_THREAD_NAME = "android-ui";
  private final Context application = new Context("application");
  private final ExecutorService ui =
      Executors.newSingleThreadExecutor(
          r -> {
            Thread t = new Thread(r, UI_THREAD_NAME);
            t.setDaemon(true);
            return t;
          });

  public Activity() {
    super("activity");
  }

  @Override
  public Context getApplicationContext() {
    return application;
  }

  public final void runOnUiThread(Runnable action) {
    ui.execute(action);
  }

  private java.util.concurrent.CountDownLatch hold;

  // Test helpers: block the UI thread until releaseUiThread, so that posted runnables wait.
  public void holdUiThread() {
    final java.util.concurrent.CountDownLatch latch = new java.util.concurrent.CountDownLatch(1);
    hold = latch;
    ui.execute(
        () -> {
          try {
            latch.await();
          } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
          }
        });
  }

  public void releaseUiThread() {
    if (hold != null) hold.countDown();
  }

  // Test helper: waits until every runnable posted so far has run.
  public boolean drainUiThread(long timeoutMillis) throws Exception {
    return ui.submit(() -> {}).get(timeoutMillis, TimeUnit.MILLISECONDS) == null;
  }
}
