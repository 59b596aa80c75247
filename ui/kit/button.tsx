import { Children, forwardRef, type ButtonHTMLAttributes, type ReactNode } from "react";
import { cva, type VariantProps } from "class-variance-authority";
import { withCallerClasses } from "./cn";

// No variant repeats or overrides a class of the base or of a size: without a caller's classes nothing is merged.
export const buttonVariants = cva(
  "inline-flex items-center justify-center rounded-md text-sm font-bold ring-offset-background transition-colors focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring focus-visible:ring-offset-2 disabled:pointer-events-none disabled:opacity-50",
  {
    variants: {
      variant: {
        default: "bg-primary text-primary-foreground hover:bg-primary/90",
        secondary: "bg-secondary text-secondary-foreground hover:bg-secondary/90",
        accent: "bg-accent text-accent-foreground hover:bg-accent/90",
        outline: "border-2 border-primary text-primary hover:bg-primary hover:text-primary-foreground",
        ghost: "hover:bg-accent hover:text-accent-foreground",
        link: "text-primary underline-offset-4 hover:underline",
        pack: "bg-white border-thin border-black hover:bg-white/90 text-gray-900",
        raspberry: "bg-raspberry hover:bg-raspberry/80 active:bg-raspberry/90",
        "night-skye": "bg-night-skye hover:bg-h-night-skye/90 border-nearly-black",
        destructive: "bg-destructive hover:bg-destructive/80 active:bg-destructive/90",
        warning: "bg-warning hover:bg-warning/80 active:bg-warning/90",
      },
      size: {
        default: "h-10 px-4 py-2",
        sm: "h-9 px-3",
        lg: "h-11 px-8",
        icon: "h-10 w-10",
        // The window bar's text buttons: 32 px high, what the default size gives with "h-8 px-3" after it.
        bar: "py-2 h-8 px-3",
      },
    },
    defaultVariants: { variant: "default", size: "default" },
  },
);

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement>, VariantProps<typeof buttonVariants> {}

/**
 * Each run of text becomes one label that ends in an ellipsis when the button is too narrow: the
 * button is a flex box, whose bare text would be cut at both ends without one.
 */
function withLabels(children: ReactNode): ReactNode {
  const shown: ReactNode[] = [];
  let text = "";
  const endLabel = () => {
    if (text === "") return;
    shown.push(
      <span key={`label-${shown.length}`} className="min-w-0 truncate">
        {text}
      </span>,
    );
    text = "";
  };
  for (const child of Children.toArray(children)) {
    if (typeof child === "string" || typeof child === "number") {
      text += child;
    } else {
      endLabel();
      shown.push(child);
    }
  }
  endLabel();
  return shown;
}

export const Button = forwardRef<HTMLButtonElement, ButtonProps>(({ className, variant, size, children, ...props }, ref) => (
  <button ref={ref} className={withCallerClasses(buttonVariants({ variant, size }), className)} {...props}>
    {withLabels(children)}
  </button>
));
Button.displayName = "Button";
