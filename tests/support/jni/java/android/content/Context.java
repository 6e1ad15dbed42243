// Stand-in for android.content.Context: only an identity and a name for the tests.
package android.content;

public class Context {
  private final String name;

  public Context(String name) {
    this.name = name;
  }

  public Context getApplicationContext() {
    return this;
  }

  @Override
  public String toString() {
    return name;
  }
}
